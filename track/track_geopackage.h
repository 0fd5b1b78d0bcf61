#pragma once

#include "track/track_export.h"

// The drive as a GeoPackage (see kTrackFormats): built in an SQLite file
// beside the target and renamed over it when complete. Null when the file
// cannot be begun (the target is not a regular file, the folder cannot be
// written, the SQLite driver is missing).
std::unique_ptr<TrackWriter> open_geopackage(const QString &path, const SignalThresholds &thresholds);

// The blob of a point in a GeoPackage's geometry column (WGS 84): the
// standard header without an envelope, then the point as WKB.
QByteArray geopackage_point(double longitude, double latitude);
