#include "ui/WrkGraphics.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>

#include <cstring>

namespace {
TfWrkGraphics* gInstance = nullptr;

// The navigation pictures, in bar order, each file read once for every size made from it (and
// shared through Qt's pixmap cache with the main window's buttons).
QList<QIcon> sources(const QStringList& fichiers) {
    QList<QIcon> liste;
    for (const QString& fichier : fichiers)
        liste.append(QIcon(QPixmap(fichier)));
    return liste;
}

// The navigation icons at one size.
QList<QIcon> images(const QList<QIcon>& sources, int taille) {
    QList<QIcon> liste;
    liste.reserve(sources.size());
    for (const QIcon& source : sources)
        liste.append(QIcon(source.pixmap(taille, taille)));
    return liste;
}

// Unchecked, checked and partly checked boxes as the style draws them.
QList<QIcon> coches() {
    QList<QIcon> liste;
    for (const QStyle::State etat : {QStyle::State_Off, QStyle::State_On, QStyle::State_NoChange}) {
        QPixmap image(16, 16);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QStyleOptionButton option;
        option.rect = image.rect();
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
    ImageLogin = ImageLoginParDefaut();
    ImageLoginFond = ImageLoginFondParDefaut();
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

void TfWrkGraphics::DefinirSourcesImages(const QStringList& sources) {
    m_sources = sources;
    m_images.clear();
}

const QList<QIcon>& TfWrkGraphics::Images(int taille) {
    auto it = m_images.find(taille);
    if (it == m_images.end())
        it = m_images.insert(taille, images(sources(m_sources), taille));
    return *it;
}

QTextEdit* TfWrkGraphics::ReConversion() {
    if (!m_reConversion) {
        m_reConversion = new QTextEdit(this);
        m_reConversion->setObjectName(QStringLiteral("reConversion"));
        m_reConversion->hide();
    }
    return m_reConversion;
}

const QList<QIcon>& TfWrkGraphics::ImagesCoches() {
    if (m_coches.isEmpty())
        m_coches = coches();
    return m_coches;
}

QPixmap TfWrkGraphics::ImageLoginParDefaut() {
    return QPixmap(QStringLiteral(":/login/utilisateurs.bmp"), "BMP");
}

// A band in the program's blue, lighter to the right, behind the login picture and title. The
// gradient runs across only: one row is painted, then copied down the band.
QPixmap TfWrkGraphics::ImageLoginFondParDefaut() {
    QImage fond(480, 72, QImage::Format_RGB32);
    {
        QPainter p(&fond);
        QLinearGradient degrade(0, 0, fond.width(), 0);
        degrade.setColorAt(0, QColor(0x2c, 0x5a, 0x8c));
        degrade.setColorAt(1, QColor(0x9c, 0xbf, 0xe3));
        p.fillRect(QRect(0, 0, fond.width(), 1), degrade);
    }
    for (int y = 1; y < fond.height(); ++y)
        std::memcpy(fond.scanLine(y), fond.constScanLine(0), fond.bytesPerLine());
    return QPixmap::fromImage(fond);
}
