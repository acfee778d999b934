#!/bin/sh
# Runs a test program in a network namespace of its own (only loopback, up),
# so that what it does to routes and firewall rules never reaches this
# machine's network. Where no namespace can be made (not root) the test is
# skipped with exit code 77.
if ! /usr/bin/unshare -n /bin/true 2>/dev/null; then
  echo "skipped: a network namespace of its own needs root"
  exit 77
fi
# The namespace is named by its inode, for tests on machines that hide init's
# namespace and so cannot tell theirs from the machine's by comparing.
exec /usr/bin/unshare -n /bin/sh -c '/usr/sbin/ip link set lo up &&
  ORVANTIS_TEST_NETNS=$(stat -L -c %i /proc/self/ns/net) && export ORVANTIS_TEST_NETNS && exec "$@"' in_new_netns "$@"
