#!/usr/bin/env bash
# Installs what is needed and builds Vitrelle.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh
echo "Built the engine library and tests in build/."
