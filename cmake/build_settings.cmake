# Settings compiled into the application: the service's hosts, its sealing
# key, the update-signing keys. There is no runtime override; a build talks to
# exactly the service it was configured for.
#
# Release builds set every value below (ORVANTIS_EXTRA_CA_FILE may stay empty).
# Dev builds (ORVANTIS_DEV_SERVICE, the default outside Release) point the
# empty ones at tools/devservice on loopback: fixed ports and a fixed state
# folder in the build tree, whose keys are made here at configure time with
# the service's own key code and kept, so the service started on that folder
# uses exactly the keys compiled in.
if(NOT ORVANTIS_BUILD_APP)
  return()
endif()

# Keys: 43 characters of unpadded base64url. Hosts: host or host:port.
set(ORVANTIS_SEALING_PUBLIC_KEY "" CACHE STRING "X25519 key the sealed requests are sealed to")
set(ORVANTIS_PRIMARY_API_HOST "" CACHE STRING "Primary API host")
set(ORVANTIS_CDN_HOST "" CACHE STRING "CDN host: API and subscription mirror")
set(ORVANTIS_SUBSCRIPTION_HOST "" CACHE STRING "Subscription download host")
set(ORVANTIS_SITE_DOMAIN "" CACHE STRING "Public site: account pages, update manifest, downloads")
set(ORVANTIS_UPDATE_KEY_PRIMARY "" CACHE STRING "Ed25519 update-signing key \"primary\"")
set(ORVANTIS_UPDATE_KEY_RESCUE "" CACHE STRING "Ed25519 update-signing key \"rescue\"")
set(ORVANTIS_CONNECTIVITY_CHECK_URL "" CACHE STRING "URL answering 204 through the tunnel")
set(ORVANTIS_EXTRA_CA_FILE "" CACHE STRING "CA trusted for the service besides the system's (empty: none)")

if(CMAKE_BUILD_TYPE STREQUAL "Release" OR WIN32)
  set(dev_service_default OFF)
else()
  set(dev_service_default ON)
endif()
option(ORVANTIS_DEV_SERVICE "Point empty build settings at the local service on loopback" ${dev_service_default})
# Below Linux's ephemeral range (32768-60999): a fixed port inside it is now
# and then taken by an outgoing connection of the machine's own.
set(ORVANTIS_DEV_SERVICE_PORT 17443 CACHE STRING
  "Dev build: port of the local service's primary and CDN hosts; the subscription host uses the next one")
set(ORVANTIS_DEV_SERVICE_STATE_DIR ${CMAKE_BINARY_DIR}/dev-service CACHE PATH
  "Dev build: the local service's state folder")

set(orvantis_setting_names
  SEALING_PUBLIC_KEY PRIMARY_API_HOST CDN_HOST SUBSCRIPTION_HOST SITE_DOMAIN
  UPDATE_KEY_PRIMARY UPDATE_KEY_RESCUE CONNECTIVITY_CHECK_URL EXTRA_CA_FILE)
foreach(name IN LISTS orvantis_setting_names)
  set(setting_${name} "${ORVANTIS_${name}}")
endforeach()

# The dev state folder's keys: made once, then read back from the
# public-keys.json written next to them.
function(orvantis_dev_service_keys state_dir)
  set(key_files ${state_dir}/sealing-key.pem ${state_dir}/update-primary-key.pem ${state_dir}/update-rescue-key.pem)
  set(public_keys ${state_dir}/public-keys.json)
  set(complete TRUE)
  foreach(file IN LISTS key_files public_keys)
    if(NOT EXISTS ${file})
      set(complete FALSE)
    endif()
  endforeach()
  if(NOT complete)
    try_run(keys_run keys_compiled ${CMAKE_BINARY_DIR}/dev-service-keys
      SOURCES
        ${PROJECT_SOURCE_DIR}/cmake/dev_service_keys.cpp
        ${PROJECT_SOURCE_DIR}/app/core/base64/base64.cpp
        ${PROJECT_SOURCE_DIR}/tools/devservice/key_material.cpp
        ${PROJECT_SOURCE_DIR}/tools/devservice/private_file.cpp
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}"
      LINK_LIBRARIES OpenSSL::Crypto nlohmann_json::nlohmann_json
      CXX_STANDARD 20
      CXX_STANDARD_REQUIRED ON
      COMPILE_OUTPUT_VARIABLE compile_output
      RUN_OUTPUT_VARIABLE run_output
      ARGS ${state_dir})
    if(NOT keys_compiled)
      message(FATAL_ERROR "cannot build the dev key maker:\n${compile_output}")
    endif()
    if(NOT keys_run EQUAL 0)
      message(FATAL_ERROR "cannot make the local service's keys in ${state_dir}:\n${run_output}")
    endif()
  endif()
  # A deleted or replaced key configures the build again.
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${key_files})
  file(READ ${public_keys} text)
  string(JSON sealing GET "${text}" sealing_public_key)
  string(JSON primary GET "${text}" update_keys primary)
  string(JSON rescue GET "${text}" update_keys rescue)
  set(dev_sealing_public_key ${sealing} PARENT_SCOPE)
  set(dev_update_key_primary ${primary} PARENT_SCOPE)
  set(dev_update_key_rescue ${rescue} PARENT_SCOPE)
endfunction()

if(ORVANTIS_DEV_SERVICE)
  if(WIN32)
    message(FATAL_ERROR "ORVANTIS_DEV_SERVICE needs tools/devservice, which is built on Linux only")
  endif()
  orvantis_dev_service_keys(${ORVANTIS_DEV_SERVICE_STATE_DIR})
  math(EXPR dev_subscription_port "${ORVANTIS_DEV_SERVICE_PORT} + 1")
  set(dev_PRIMARY_API_HOST 127.0.0.1:${ORVANTIS_DEV_SERVICE_PORT})
  set(dev_CDN_HOST 127.0.0.2:${ORVANTIS_DEV_SERVICE_PORT})
  set(dev_SUBSCRIPTION_HOST 127.0.0.1:${dev_subscription_port})
  set(dev_SITE_DOMAIN ${dev_PRIMARY_API_HOST})
  set(dev_CONNECTIVITY_CHECK_URL https://${dev_PRIMARY_API_HOST}/generate_204)
  set(dev_EXTRA_CA_FILE ${ORVANTIS_DEV_SERVICE_STATE_DIR}/ca.pem)
  set(dev_SEALING_PUBLIC_KEY ${dev_sealing_public_key})
  set(dev_UPDATE_KEY_PRIMARY ${dev_update_key_primary})
  set(dev_UPDATE_KEY_RESCUE ${dev_update_key_rescue})
  foreach(name IN LISTS orvantis_setting_names)
    if(setting_${name} STREQUAL "")
      set(setting_${name} "${dev_${name}}")
    endif()
  endforeach()
  message(STATUS "Build settings: local service, state folder ${ORVANTIS_DEV_SERVICE_STATE_DIR}, "
                 "run it with: orvantis_devservice --state-dir ${ORVANTIS_DEV_SERVICE_STATE_DIR} "
                 "--primary ${dev_PRIMARY_API_HOST} --cdn ${dev_CDN_HOST} --subscription ${dev_SUBSCRIPTION_HOST}")
endif()

# Every value but the extra CA is required, and the keys and hosts must have
# their form, so a wrong release configuration stops here rather than in use.
set(missing "")
foreach(name IN LISTS orvantis_setting_names)
  if(setting_${name} STREQUAL "" AND NOT name STREQUAL "EXTRA_CA_FILE")
    list(APPEND missing ORVANTIS_${name})
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing_text)
  message(FATAL_ERROR "Build settings without a value: ${missing_text}. "
                      "Set them (-D...) or configure a dev build with -DORVANTIS_DEV_SERVICE=ON.")
endif()
foreach(name SEALING_PUBLIC_KEY UPDATE_KEY_PRIMARY UPDATE_KEY_RESCUE)
  string(LENGTH "${setting_${name}}" length)
  if(NOT setting_${name} MATCHES "^[A-Za-z0-9_-]+$" OR NOT length EQUAL 43)
    message(FATAL_ERROR "ORVANTIS_${name} is not 43 characters of unpadded base64url")
  endif()
endforeach()
foreach(name PRIMARY_API_HOST CDN_HOST SUBSCRIPTION_HOST SITE_DOMAIN)
  if(NOT setting_${name} MATCHES "^[A-Za-z0-9.-]+(:[0-9]+)?$")
    message(FATAL_ERROR "ORVANTIS_${name} is not host or host:port: ${setting_${name}}")
  endif()
endforeach()

# The values become C++ string literals.
foreach(name IN LISTS orvantis_setting_names)
  string(REPLACE "\\" "\\\\" escaped "${setting_${name}}")
  string(REPLACE "\"" "\\\"" escaped "${escaped}")
  set(ORVANTIS_BUILD_SETTING_${name} "${escaped}")
endforeach()
if(ORVANTIS_DEV_SERVICE)
  set(ORVANTIS_BUILD_SETTING_DEV_SERVICE true)
else()
  set(ORVANTIS_BUILD_SETTING_DEV_SERVICE false)
endif()
set(orvantis_build_settings_dir ${CMAKE_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/app/core/build_settings/build_settings.h.in
  ${orvantis_build_settings_dir}/app/core/build_settings/build_settings.h @ONLY)

add_library(orvantis_build_settings INTERFACE)
target_include_directories(orvantis_build_settings INTERFACE ${orvantis_build_settings_dir})
