#include "app/WrkGraphics.h"

#include <QTextEdit>

namespace {
TfWrkGraphics* gInstance = nullptr;
}

TfWrkGraphics::TfWrkGraphics(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fWrkGraphics"));
    setWindowTitle(QStringLiteral("Conteneur des ressources graphiques"));
    reConversion = new QTextEdit(this);
    reConversion->setObjectName(QStringLiteral("reConversion"));
    reConversion->hide();
    if (!gInstance)
        gInstance = this;
}

TfWrkGraphics::~TfWrkGraphics() {
    if (gInstance == this)
        gInstance = nullptr;
}

TfWrkGraphics* TfWrkGraphics::instance() {
    return gInstance;
}
