# tally_expose_headers(<target> <folder>): the library <target> built from src/<folder> offers
# its own headers, and only those, as "<folder>/Name.h". Each header is linked into
# build/include/<target>/<folder>/ and that folder is the library's public include directory,
# so a file that includes a header of a layer its library does not link fails to compile.
# scripts/check-layers.sh names an include that points up the layers even where the build
# would let it through.
function(tally_expose_headers target folder)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS headers)
        get_filename_component(name ${header} NAME)
        file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()
