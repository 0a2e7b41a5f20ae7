#!/usr/bin/env bash
# Remakes the four models and their textures in data/, checks them, refreshes the model player's
# references, and renders the previews.
# Needs the asset packages: scripts/setup --assets
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../../.." && pwd)"
cd "$repo"
for script in make_eye make_brain make_head make_dog; do
  blender -b --factory-startup --python-exit-code 1 --python "tools/assets/models/$script.py"
done
blender -b --factory-startup --python-exit-code 1 --python tools/assets/models/check_models.py
# The model player's references follow the models.
blender -b --factory-startup --python-exit-code 1 --python tools/assets/models/player_oracle.py
if [[ "${1:-}" != "--no-previews" ]]; then
  tests/support/with-xvfb blender -b --factory-startup --python-exit-code 1 --python tools/assets/models/preview.py
fi
