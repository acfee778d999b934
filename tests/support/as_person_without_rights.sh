#!/bin/sh
# Runs a test program as a person without administrator rights. As root it
# becomes the unprivileged user "nobody", after handing it the test's own
# folders (its XDG folders, its temporary folder and the folders named in
# ORVANTIS_FOLDERS_FOR_PERSON, separated by ":"); otherwise it runs as it is.
set -e
if [ "$(/usr/bin/id -u)" != 0 ]; then
  exec "$@"
fi
old_ifs=$IFS
IFS=:
for folder in $XDG_STATE_HOME $XDG_CONFIG_HOME $TMPDIR $ORVANTIS_FOLDERS_FOR_PERSON; do
  /usr/bin/mkdir -p "$folder"
  /usr/bin/chown -R nobody:nogroup "$folder"
done
IFS=$old_ifs
HOME=$TMPDIR exec /usr/bin/setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
