/*
 * Builds a hidden holder of shared graphics: the navigation icons at 16, 24, 32 and 48 pixels, the
 * style's three check-box states, the login picture, a gradient band drawn behind it, and a hidden
 * text editor. The first instance constructed becomes the one instance() returns. Later instances
 * never replace it, and the destructor clears the pointer only for that first one.
 */
#include "app/WrkGraphics.h"

#include "app/Navigation.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>

namespace {
TfWrkGraphics* gInstance = nullptr;

// The navigation icons, in bar order, at one size.
QList<QIcon> images(int taille) {
    QList<QIcon> liste;
    for (const TEntreeNavigation& e : TableNavigation())
        liste.append(QIcon(QIcon(e.icone).pixmap(taille, taille)));
    return liste;
}

// Unchecked, checked and partly checked boxes as the style draws them.
QList<QIcon> coches() {
    QList<QIcon> liste;
    for (const QStyle::State etat : {QStyle::State_Off, QStyle::State_On, QStyle::State_NoChange}) {
        // Filled transparent first, because a new pixmap's contents are undefined and the style
        // paints only the box itself.
        QPixmap image(16, 16);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QStyleOptionButton option;
        option.rect = image.rect();
        // State_Enabled keeps the box from being drawn greyed out.
        option.state = QStyle::State_Enabled | etat;
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p);
        p.end();
        liste.append(QIcon(image));
    }
    return liste;
}
} // namespace

TfWrkGraphics::TfWrkGraphics(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fWrkGraphics"));
    setWindowTitle(QStringLiteral("Conteneur des ressources graphiques"));
    Images16 = images(16);
    Images24 = images(24);
    Images32 = images(32);
    Images48 = images(48);
    ImagesCoches = coches();
    ImageLogin = ImageLoginParDefaut();
    ImageLoginFond = ImageLoginFondParDefaut();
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

QPixmap TfWrkGraphics::ImageLoginParDefaut() {
    return QPixmap(QStringLiteral(":/login/utilisateurs.png"));
}

// A band in the program's blue, lighter to the right, behind the login picture and title.
QPixmap TfWrkGraphics::ImageLoginFondParDefaut() {
    QPixmap fond(480, 72);
    QPainter p(&fond);
    QLinearGradient degrade(0, 0, fond.width(), 0);
    degrade.setColorAt(0, QColor(0x2c, 0x5a, 0x8c));
    degrade.setColorAt(1, QColor(0x9c, 0xbf, 0xe3));
    p.fillRect(fond.rect(), degrade);
    return fond;
}
