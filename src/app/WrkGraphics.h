#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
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

    // Image lists by size, and the check-box images.
    QList<QIcon> Images16, Images24, Images32, Images48, ImagesCoches;
    // The two large pictures of the login dialog: the users' picture and the band behind it.
    QPixmap ImageLogin, ImageLoginFond;
    static QPixmap ImageLoginParDefaut();
    static QPixmap ImageLoginFondParDefaut();

    // Hidden rich-text editor used for text conversions.
    QTextEdit* reConversion;
};
