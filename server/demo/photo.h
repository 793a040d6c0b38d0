#pragma once

// Small generated portraits for the demo students: a PNG drawn from a seed, no image library.

#include <QByteArray>

namespace ovrak::demo {

// A 60 x 80 PNG: a head-and-shoulders silhouette in colours taken from the seed.
QByteArray portraitPng(quint32 seed);

} // namespace ovrak::demo
