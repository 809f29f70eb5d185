# Installation of the manual page, the documents and the examples, and the
# Debian package.
# The program itself is installed by the top-level install(TARGETS varno).

install(FILES ${PROJECT_SOURCE_DIR}/docs/varno.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The documents the README links to, with the pictures and the file they show.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.txt")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "varno")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "VARNO developers")
set(CPACK_PACKAGE_CONTACT "VARNO developers <varno@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "design of non-hybridising DNA strand sets")
set(CPACK_PACKAGE_DESCRIPTION "VARNO designs sets of DNA strands of equal length that do not hybridise
with one another, with themselves or with given sequences. Strands are
assembled from short basic sequences (critons) by a depth-first search and
meet a GC-content window, optional G/C ends and bounds on
self-complementarity, hairpin stems and repeats.")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VARNO developers <varno@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian's own tool reads the libraries the program links against; without it
# the run-time libraries of a g++ build are named by hand.
find_program(VARNO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VARNO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

# With the Python module the build makes two packages: varno (every install
# rule without a component of its own) and python3-varno (the module in
# Debian's dist-packages). Without it the one package stays as it was.
if(VARNO_PYTHON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Unspecified python)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME "varno")
  set(CPACK_COMPONENT_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME "python3-varno")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION "python")
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION "VARNO from Python: the module varno
The design of non-hybridising DNA strand sets, their check and the
energies of strands and pairs (Tm, hairpins, dimers, all pairs as a NumPy
array) from Python, over the same engine as the program varno.")
  # The interpreter and NumPy beside the libraries the module links against.
  if(VARNO_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3, python3-numpy")
  else()
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3, python3-numpy, libc6, libstdc++6, libgcc-s1")
  endif()
endif()

include(CPack)
