# Every dependency is a Debian package (scripts/setup installs them). Each states the oldest
# version the code needs; the project is built and tested with Debian 12 and 13.
# Qt 6.4: the oldest verified (Debian 12); the list's painting is verified per version in
# app/ui/appending_tree_widget.h.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
# libcurl 7.85: CURLOPT_PROTOCOLS_STR (7.85), CURLOPT_PREREQFUNCTION (7.80), CURLU (7.62).
find_package(CURL 7.85 REQUIRED)
# OpenSSL 3.0: EVP_EC_gen for the test certificates.
find_package(OpenSSL 3.0 REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
# PCRE2 10.30: pcre2_set_depth_limit.
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16>=10.30)
# Duktape 2: the protected call with user data. Debian's pkg-config file says 2.2.0 for the
# 2.7.0 it ships; the version that counts is DUK_VERSION (platform/script/duktape_heap.h).
pkg_check_modules(DUKTAPE REQUIRED IMPORTED_TARGET duktape>=2.0)
# ICU: the oldest verified, 72 (Debian 12).
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc>=72)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng16)
# The window manager's frame around the main window is read and asked for over X11.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
# Debian ships cpp-httplib as a compiled library, not header-only. 0.11: the oldest verified;
# its header map differs by version (site/headers/header_order.h).
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib>=0.11)
find_package(nlohmann_json 3.11 REQUIRED)
