/*
 * Gives the current date and time, so a test can put its own clock in place.
 */
#pragma once

#include <QDateTime>

class IHorloge {
public:
    virtual ~IHorloge() = default;
    virtual QDateTime maintenant() = 0;
};
