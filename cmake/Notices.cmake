# The third-party notices of a launcher, made as it is linked: the linker writes a map of what it
# took (TARGET_FILE.map), and tools/notices.py turns it, with the faces found in the executable,
# into THIRD-PARTY-NOTICES.txt beside it. The test third_party_notices_* holds them to the map.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(autorun_notices target)
  target_link_options(${target} PRIVATE "LINKER:-Map=$<TARGET_FILE:${target}>.map")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/notices.py
            --fonts ${AUTORUN_RESOURCES_DIR}/fonts
            -o $<TARGET_FILE_DIR:${target}>/THIRD-PARTY-NOTICES.txt $<TARGET_FILE:${target}>
    COMMENT "Writing the third-party notices of ${target} from its link map"
    VERBATIM)
endfunction()
