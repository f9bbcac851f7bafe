find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
# The network monitor behind reachability notifications.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
# The database of the download list.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)

# The demo server and the tests' servers. The packaged httplib is a compiled
# library whose class layout depends on the defines it was built with; its
# pkg-config file carries both.
find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
pkg_check_modules(CPPHTTPLIB IMPORTED_TARGET cpp-httplib)

if(QVB_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
