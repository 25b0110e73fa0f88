# The Debian package: `cmake --build BUILD --target package` writes
# BUILD/quendar-decoder_<version>-1_<arch>.deb. Included by the top level once
# the programs and the data are declared, so the package holds what
# `cmake --install` puts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quendar-decoder)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QUENDAR Ground Segment")
set(CPACK_PACKAGE_CONTACT "QUENDAR Ground Segment <qgs@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "telemetry beacon decoder for the QUENDAR amateur-radio satellite")
# GPL-3.0-or-later: data/copyright, installed as the package's copyright file.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Debian installs below /usr whatever prefix the build was configured with.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "QUENDAR Ground Segment <qgs@example.org>")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Decodes the telemetry beacon of the QUENDAR satellite from the KISS log
files that a receiving station's KISS modem writes, or live from a KISS TNC
over TCP such as Dire Wolf or gr-satellites, into eight engineering values
with their reception and on-board times.
.
quendar-decoder is the window: one beacon at a time, one channel over all
beacons as a chart, CSV and TLM reports. quendar-decode is the batch program
for scripts and ground-station pipelines: JSON Lines on standard output.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUENDAR_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries' packages are found by dpkg-shlibdeps (Debian dpkg-dev); the
# window's texts are laid out for Liberation Sans, which no library pulls in;
# submitting checks a server's certificate against the system's CA roots;
# Qt SQL loads its SQLite driver, which keeps the archive, as a plugin, and
# its PostgreSQL driver for a team's archive; --mqtt loads libmosquitto when
# it starts, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, ca-certificates, libqt6sql6-sqlite, libmosquitto1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql")

include(CPack)
