#!/usr/bin/env bash
# Installs the Debian packages the build, the viewer and the tests need (as root).
set -euo pipefail
packages=(build-essential cmake pkg-config libgtest-dev
          freeglut3-dev libglew-dev libglu1-mesa-dev libegl-dev libegl-mesa0 libdevil-dev libimgui-dev
          libnifti2-dev libteem-dev libgdcm-dev libseccomp-dev libopenjp2-7-dev
          nlohmann-json3-dev zlib1g-dev libzstd-dev libblosc-dev python3-zarr   # Zarr stores; python3-zarr for the tests
          python3-nibabel python3-pydicom   # scans written by others' tools, for the tests
          xvfb xauth libgl1-mesa-dri x11-utils xdotool imagemagick
          openmpi-bin libopenmpi-dev paraview-dev   # MPI and IceT (in paraview) for the distributed renderer
          time   # bench/distributed_frames.sh: each rank's peak memory
          mricron-data)   # the MRI templates of scripts/gallery.sh
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
