/*
 * Builds a modal dialog where the user types a file extension and the full path of a program, or
 * picks the program with a file dialog. The constructor creates the fields, lays them out in a
 * grid and connects the three buttons to private handlers. The "..." button calls whatever
 * function is stored in choisirProgramme, so the picker can be swapped. Ok closes the dialog only
 * when both fields hold non-blank text; otherwise it shows the incomplete-input message and leaves
 * the dialog open. Cancel rejects.
 */
#include "gateways/AssociationGed.h"

#include "core/Messages.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

const QString TfAssociationGed::TexteIncomplet =
    QStringLiteral("Vous devez sélectionner une extension de fichier et un programme");

TfAssociationGed::TfAssociationGed(QWidget* proprietaire) : QDialog(proprietaire) {
    setObjectName(QStringLiteral("fAssociationGed"));
    setWindowTitle(QStringLiteral("Association extension/application"));
    // The default picker returns the first selected file only when the dialog was accepted and
    // something was selected. Otherwise it returns an empty string, which bSelectFileClick reads
    // as "keep the current path".
    choisirProgramme = [](QWidget* parent) {
        QFileDialog d(parent);
        d.setFileMode(QFileDialog::ExistingFile);
        d.setNameFilters({QStringLiteral("Programes (*.exe)"), QStringLiteral("Tous (*)")});
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()
                   ? d.selectedFiles().constFirst()
                   : QString();
    };

    zExtension = new QLineEdit(this);
    zExtension->setObjectName(QStringLiteral("zExtension"));
    // Five characters, the same bound as the validator's {0,5}, so the two limits agree.
    zExtension->setMaxLength(5);
    // The extension becomes a key of the .ini file and an entry of "|" lists: none of the
    // characters that would change how those are read.
    zExtension->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^\\s.=;|\\[\\]\\\\/]{0,5}")), zExtension));
    zExtension->setMaximumWidth(80);
    zApplication = new QLineEdit(this);
    zApplication->setObjectName(QStringLiteral("zApplication"));
    zApplication->setMinimumWidth(360);
    bSelectFile = new QPushButton(QStringLiteral("..."), this);
    bSelectFile->setObjectName(QStringLiteral("bSelectFile"));
    bOk = new QPushButton(QStringLiteral("&Ok"), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    // As the default button, Enter pressed in either field goes through bOkClick and its
    // completeness check.
    bOk->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("&Annuler"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Extension (sans point ) : "), this), 0, 0);
    g->addWidget(zExtension, 0, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Chemin complet de l'application : "), this), 1, 0);
    auto* chemin = new QHBoxLayout;
    // The stretch factor 1 gives the path field all the extra width, and the "..." button keeps
    // its size.
    chemin->addWidget(zApplication, 1);
    chemin->addWidget(bSelectFile);
    g->addLayout(chemin, 1, 1);
    auto* boutons = new QHBoxLayout;
    // The stretch pushes Ok and Annuler to the right of a row that spans both grid columns.
    boutons->addStretch(1);
    boutons->addWidget(bOk);
    boutons->addWidget(bCancel);
    g->addLayout(boutons, 2, 0, 1, 2);

    connect(bSelectFile, &QPushButton::clicked, this, [this] { bSelectFileClick(); });
    connect(bOk, &QPushButton::clicked, this, [this] { bOkClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancelClick(); });
}

void TfAssociationGed::bSelectFileClick() {
    const QString fichier = choisirProgramme(this);
    // A cancelled picker returns empty, and a path the user already typed is then kept.
    if (!fichier.isEmpty())
        zApplication->setText(fichier);
}

void TfAssociationGed::bOkClick() {
    // Text made only of spaces counts as missing. An accepted value is not trimmed here, so spaces
    // around the application path stay in the field.
    if (zExtension->text().trimmed().isEmpty() || zApplication->text().trimmed().isEmpty()) {
        MessageApp(this, TexteIncomplet, TitreApp, MsgFlag::Ok);
        return;
    }
    accept();
}

void TfAssociationGed::bCancelClick() {
    reject();
}
