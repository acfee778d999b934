#!/bin/sh
# Runs a test program in a network namespace of its own (only loopback, up),
# so that what it does to routes and firewall rules never reaches this
# machine's network. Where no namespace can be made (not root) the test is
# skipped with exit code 77.
if ! /usr/bin/unshare -n /bin/true 2>/dev/null; then
  echo "skipped: a network namespace of its own needs root"
  exit 77
fi
exec /usr/bin/unshare -n /bin/sh -c '/usr/sbin/ip link set lo up && exec "$@"' in_new_netns "$@"
