# torvane-mpi, built when an MPI implementation is found (Debian
# libopenmpi-dev and openmpi-bin); TORVANE_MPI=OFF leaves it out.
find_package(MPI COMPONENTS C)
if(NOT MPI_C_FOUND)
  message(STATUS "No MPI found: torvane-mpi is not built")
  return()
endif()
torvane_map_sources(torvane_mpi sources)
add_library(torvane_mpi STATIC ${sources})
target_include_directories(torvane_mpi PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(torvane_mpi PUBLIC torvane_cli MPI::MPI_C PRIVATE torvane_warnings)
# The C interface only: the C++ bindings that mpi.h would pull in are deprecated and not linked.
target_compile_definitions(torvane_mpi PRIVATE OMPI_SKIP_MPICXX MPICH_SKIP_MPICXX)

add_executable(torvane-mpi app/TorvaneMpi.cpp)
target_link_libraries(torvane-mpi PRIVATE torvane_mpi torvane_warnings)
torvane_embed_version_record(torvane-mpi)

include(GNUInstallDirs)
install(TARGETS torvane-mpi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/man/torvane-mpi.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
