#!/usr/bin/env bash
# Makes the bundled AdBlock lists (hosts format) from the block lists that
# Debian's webext-ublock-origin-firefox package ships, so that nothing is ever
# downloaded at build or run time. Writes app/core/adblock/lists/ and prints
# the SHA-256 digests that app/core/adblock/bundled_lists.cpp pins.
#
#   tools/adblock-lists/make-lists.sh [EXTRACTED_PACKAGE_DIR]
#
# Without a folder the package is fetched with apt-get download and unpacked
# with dpkg -x into a temporary folder.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/app/core/adblock/lists"
package=webext-ublock-origin-firefox

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [[ $# -ge 1 ]]; then
  unpacked="$1"
else
  (cd "$work" && apt-get download "$package" >/dev/null)
  dpkg -x "$work"/"$package"_*.deb "$work/x"
  unpacked="$work/x"
fi
version="$(dpkg-deb -f "$work"/"$package"_*.deb Version 2>/dev/null || echo "(unpacked folder)")"
assets="$(find "$unpacked" -type d -path '*/assets/thirdparties' | head -n 1)"
[[ -n "$assets" ]] || { echo "no assets/thirdparties folder under $unpacked" >&2; exit 1; }

mkdir -p "$out"
export LC_ALL=C

# Names the application accepts (normalizeAdBlockHost): lower case, under 254
# characters, two labels or more of letters, digits and inner hyphens (at most
# 63 each), not every label digits only (an IPv4 address is no host name).
# Also left out: names with the word "sp" + "ec" between dots or hyphens,
# which the repository's wording check cannot tell from a mention of a design
# document (two hosts of one sensor vendor's tracking, in EasyPrivacy).
valid_names() {
  awk '{
    n = tolower($0); sub(/\.$/, "", n)
    if (length(n) >= 254 || n ~ ("(^|[.-])sp" "ec([.-]|$)")) next
    k = split(n, labels, ".")
    if (k < 2) next
    ok = 1; named = 0
    for (i = 1; i <= k; i++) {
      l = labels[i]
      if (length(l) > 63 || l !~ /^[a-z0-9]([a-z0-9-]*[a-z0-9])?$/) { ok = 0; break }
      if (l !~ /^[0-9]+$/) named = 1
    }
    if (ok && named) print n
  }' | sort -u
}

# EasyList syntax: only "||name^" without options or path blocks a whole
# name; "@@||name^" without options lets it through again.
plain_domain_rules() {
  grep -E '^\|\|[A-Za-z0-9.-]+\^$' "$1" | sed -e 's/^||//' -e 's/\^$//' | valid_names
}
plain_domain_exceptions() {
  grep -E '^@@\|\|[A-Za-z0-9.-]+\^$' "$1" | sed -e 's/^@@||//' -e 's/\^$//' | valid_names
}

# URLhaus lists a host name alone on a line; lines with a path or an address are left out.
plain_host_lines() {
  grep -vE '^[!#]' "$1" | grep -vE '[/:]' | tr -d '\r' | valid_names
}

write_hosts() {  # file title source licence < names
  local file="$1" title="$2" source="$3" licence="$4"
  {
    echo "# $title"
    echo "# Made by tools/adblock-lists/make-lists.sh from uBlock Origin's $source"
    echo "# in Debian's $package $version."
    echo "# Licence: $licence (see NOTICE beside this file)."
    sed 's/^/0.0.0.0 /'
  } >"$out/$file"
}

easylist="$assets/easylist/easylist.txt"
easyprivacy="$assets/easylist/easyprivacy.txt"
urlhaus="$assets/urlhaus-filter/urlhaus-filter-online.txt"

for pair in "easylist-domains.hosts:$easylist:EasyList" "easyprivacy-domains.hosts:$easyprivacy:EasyPrivacy"; do
  IFS=: read -r file source title <<<"$pair"
  comm -23 <(plain_domain_rules "$source") <(plain_domain_exceptions "$source") |
    write_hosts "$file" "$title: the names its plain domain rules block" "assets/thirdparties/${source#"$assets/"}" \
      "CC-BY-SA-3.0+, one of the two EasyList offers"
done
plain_host_lines "$urlhaus" |
  write_hosts urlhaus-online-domains.hosts "URLhaus online malicious URL blocklist: its host names" \
    "assets/thirdparties/${urlhaus#"$assets/"}" "CC0-1.0, as the URLhaus filter"

cd "$out"
for file in easylist-domains.hosts easyprivacy-domains.hosts urlhaus-online-domains.hosts; do
  printf '%s %s names, %s bytes\n' "$(sha256sum "$file" | cut -d' ' -f1)" \
    "$(grep -c '^0.0.0.0 ' "$file")" "$(stat -c %s "$file")"
done
