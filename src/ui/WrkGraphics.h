#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class QTextEdit;

// Holder of the resources that several windows share. Created with the main window and never
// shown.
class TfWrkGraphics : public QWidget {
    Q_OBJECT
public:
    explicit TfWrkGraphics(QWidget* parent = nullptr);
    ~TfWrkGraphics() override;

    // The instance the program created, null when none.
    static TfWrkGraphics* instance();

    // The pictures of the navigation icons, in bar order: the shell gives them, since the
    // navigation table stands above this toolkit.
    void DefinirSourcesImages(const QStringList& sources);
    // The navigation icons at a size (16, 24, 32 or 48), and the check-box images; made on
    // first use.
    const QList<QIcon>& Images(int taille);
    const QList<QIcon>& ImagesCoches();
    // The two large pictures of the login dialog: the users' picture and the band behind it.
    QPixmap ImageLogin, ImageLoginFond;
    static QPixmap ImageLoginParDefaut();
    static QPixmap ImageLoginFondParDefaut();

    // Hidden rich-text editor used for text conversions, made on first use.
    QTextEdit* ReConversion();

private:
    QStringList m_sources;
    QHash<int, QList<QIcon>> m_images;
    QList<QIcon> m_coches;
    QTextEdit* m_reConversion = nullptr;
};
