#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the game in game/.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build_release.sh
cd game
exec ../build/release/bin/pindle "$@"
