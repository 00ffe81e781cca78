# quarnel_add_test(<name> [WINDOW_MANAGER] [SERIAL_PORTS] [PRIVATE_DEV] SOURCES <files...>
#                  LIBS <targets...>)
# One QtTest executable registered with CTest. Widget tests run on the offscreen platform, and
# every test gets a throwaway settings folder so no test ever reads or writes the user's own.
# WINDOW_MANAGER runs it instead on a virtual X display with a real window manager, as a user's
# desktop has one (tests/tools/with-window-manager).
# SERIAL_PORTS: the suite opens pseudo-terminals through Qt SerialPort, whose lock files in
# /var/lock are named by the terminal's number. Numbers are reused at once, so another suite's
# lock, not yet removed as its port closes, can refuse a fresh terminal: such suites run one at
# a time.
# PRIVATE_DEV runs it in a private mount namespace with a /dev of its own, where the suite plays
# USB adapters with pseudo-terminals and /dev/serial links (tests/tools/with-private-dev).
function(quarnel_add_test name)
    cmake_parse_arguments(ARG "WINDOW_MANAGER;SERIAL_PORTS;PRIVATE_DEV" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(WIN32)
        # Cross-built: CTest runs it through CMAKE_CROSSCOMPILING_EMULATOR (under Wine, in a
        # throwaway prefix whose registry the suites may empty).
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "QUARNEL_THROWAWAY_REGISTRY=1" TIMEOUT 300)
        # The suites on the real registry share the prefix's one settings key, which each
        # empties: one at a time.
        if("quarnel_test_store" IN_LIST ARG_LIBS)
            set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine_settings_key)
        endif()
        return()
    endif()
    set(environment "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-config")
    if(ARG_WINDOW_MANAGER)
        add_test(NAME ${name}
            COMMAND ${PROJECT_SOURCE_DIR}/tests/tools/with-window-manager $<TARGET_FILE:${name}>)
    elseif(ARG_PRIVATE_DEV)
        add_test(NAME ${name}
            COMMAND ${PROJECT_SOURCE_DIR}/tests/tools/with-private-dev $<TARGET_FILE:${name}>)
        list(APPEND environment "QT_QPA_PLATFORM=offscreen")
    else()
        add_test(NAME ${name} COMMAND ${name})
        list(APPEND environment "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
    if(ARG_SERIAL_PORTS)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK serial_port_lock_files)
    endif()
endfunction()
