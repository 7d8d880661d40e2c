/*
 * Keeps a pointer to the first TfStart created and clears it when that TfStart is destroyed, so
 * instance() finds it.
 */
#include "ui/Start.h"

namespace {
TfStart* gInstance = nullptr;
}

TfStart::TfStart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fStart"));
    setWindowTitle(QStringLiteral("False Start"));
    if (!gInstance)
        gInstance = this;
}

TfStart::~TfStart() {
    if (gInstance == this)
        gInstance = nullptr;
}

TfStart* TfStart::instance() {
    return gInstance;
}
