#pragma once

#include <QString>

// A duration in words, in the interface language: hours, minutes and, below one hour, seconds
// ("1 heure 30 minutes", "45 secondes", "0 seconde"). Used by the sleep timer and the podcasts.
QString dureeParlee(double secondes);
