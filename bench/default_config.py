"""The default configuration, read from examples/default/config.txt, for the bench scripts.

The scripts write their configurations as the settings of that file with their own values in
place, so that the defaults are written once, in the file the program itself writes when asked.
"""
import os

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "default", "config.txt")


def settings(changes=None):
    """Key -> value of every setting of the default file, in its order (comments left out), with
    the values of changes in place; a key the file lacks (Seed) comes last."""
    values = {}
    with open(PATH) as fh:
        for line in fh.read().split("\n"):
            if not line.startswith("#") and "=" in line:
                key, value = line.split("=", 1)
                values[key] = value
    values.update(changes or {})
    return values


def config_text(values):
    """A configuration file's text: one key=value line per setting, in the order given."""
    return "".join(f"{key}={value}\n" for key, value in values.items())
