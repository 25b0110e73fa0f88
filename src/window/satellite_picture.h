#pragma once

#include <QIcon>
#include <QPixmap>

// Our picture of the QUENDAR spacecraft: a small cube with two solar wings
// and whip antennas against the night sky, drawn to any size.
QPixmap SatellitePicture(int width, int height);

// The same picture as the window icon, 64 by 64 pixels and smaller.
QIcon SatelliteIcon();
