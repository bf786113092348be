# What the game's and the server's packages share: the release's date and the maintainer.
# The date of the version in project(), for the metainfo, the manuals and the changelogs.
set(ZB_RELEASE_DATE "2026-12-22")
set(ZB_RELEASE_DATE_RFC2822 "Tue, 22 Dec 2026 12:00:00 +0000")
set(ZB_PACKAGE_MAINTAINER "Zelbarrovantine developers <zelbarrovantine@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian package")
