# Every outside library and tool the build uses, found once here so each
# target only links what it needs. The Windows cross build makes the plugin
# and its tests alone: threads and GoogleTest.
find_package(Threads REQUIRED)

if(ORVANTIS_BUILD_APP)
  # Widgets for Qt's file dialog alone, where the plugin shows none.
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Qml Quick Network Widgets)
  find_package(QCoro6 REQUIRED COMPONENTS Core Network)
  find_package(OpenSSL 3 REQUIRED)
  find_package(yaml-cpp REQUIRED)
endif()
if(ORVANTIS_BUILD_APP OR NOT WIN32)
  find_package(nlohmann_json REQUIRED)
endif()

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  # GNOME's proxy settings are GSettings, read and written through GIO.
  pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
  pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
  # The xray adapter reaches v2ray's statistics service over gRPC.
  pkg_check_modules(grpcpp REQUIRED IMPORTED_TARGET grpc++ protobuf)
  find_program(protoc_program protoc REQUIRED)
  find_program(grpc_cpp_plugin_program grpc_cpp_plugin REQUIRED)
endif()

if(ORVANTIS_BUILD_TESTS)
  if(CMAKE_CROSSCOMPILING)
    # GoogleTest built from Debian's sources for MinGW; its own CMake project
    # defines the GTest:: aliases.
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    find_package(GTest REQUIRED)
  endif()
  if(ORVANTIS_BUILD_APP)
    find_package(Qt6 REQUIRED COMPONENTS Test)
  endif()
endif()
