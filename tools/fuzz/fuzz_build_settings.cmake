# The build settings header for a standalone fuzz build: the fuzzers pass
# their own keys and hosts, so the settings only need to exist.
set(root ${CMAKE_CURRENT_LIST_DIR}/../..)
foreach(name SEALING_PUBLIC_KEY UPDATE_KEY_PRIMARY UPDATE_KEY_RESCUE)
  set(ORVANTIS_BUILD_SETTING_${name} AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA)
endforeach()
foreach(name PRIMARY_API_HOST CDN_HOST SUBSCRIPTION_HOST SITE_DOMAIN)
  set(ORVANTIS_BUILD_SETTING_${name} fuzz.invalid)
endforeach()
set(ORVANTIS_BUILD_SETTING_DEV_SERVICE false)
configure_file(${root}/app/core/build_settings/build_settings.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/app/core/build_settings/build_settings.h @ONLY)
set(sanitizers -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
