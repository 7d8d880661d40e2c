/*
 * A small dialogue for one town: the postcode and the name can be edited, and the code is only
 * shown. Definir fills all three fields. Each edit the user makes to the name is turned to upper
 * case for the letters a to z, and the cursor stays where it was. Accepter refuses the dialogue
 * while either editable field is blank after trimming.
 */
#include "references/VilleEdit.h"

#include "core/Messages.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Only the ASCII letters are shifted, by the distance from 'a' to 'A'; accented letters keep their
// case, so "saint-étienne" becomes "SAINT-éTIENNE". The length never changes.
QString MajusculesAZ(const QString& texte) {
    QString r = texte;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return r;
}

TfVilleEdit::TfVilleEdit(QWidget* parent)
    : TfPetitDialogue(parent, QStringLiteral("fVilleEdit"), QStringLiteral("Ville")) {
    zCodePostal = new QLineEdit(this);
    zCodePostal->setObjectName(QStringLiteral("zCodePostal"));
    zCodePostal->setMaxLength(10);
    zVille = new QLineEdit(this);
    zVille->setObjectName(QStringLiteral("zVille"));
    zVille->setMaxLength(49);
    zCode = new QLineEdit(this);
    zCode->setObjectName(QStringLiteral("zCode"));
    // The code field is read only and takes no focus, so Tab goes from the postcode to the town
    // name and stops there.
    zCode->setReadOnly(true);
    zCode->setFocusPolicy(Qt::NoFocus);
    auto* forme = new QFormLayout;
    forme->addRow(QStringLiteral("Code Postal : "), zCodePostal);
    forme->addRow(QStringLiteral("Ville : "), zVille);
    forme->addRow(QStringLiteral("Code : "), zCode);
    auto* l = new QVBoxLayout(this);
    l->addLayout(forme);
    l->addLayout(RangeeBoutons(QStringLiteral("&Ok"), QStringLiteral("bOk"),
                               QStringLiteral("&Annuler"), QStringLiteral("bCancel")));
    // textEdited fires only for the user's own typing, so the setText calls in majuscules and
    // Definir do not trigger majuscules again.
    connect(zVille, &QLineEdit::textEdited, this, &TfVilleEdit::majuscules);
    resize(380, sizeHint().height());
}

void TfVilleEdit::majuscules(const QString& texte) {
    const QString haut = MajusculesAZ(texte);
    // When nothing needs changing, nothing is rewritten; setText would otherwise move the cursor
    // to the end of the text.
    if (haut == texte)
        return;
    // The cursor position can be reused because MajusculesAZ keeps the length. For example, typing
    // "x" at position 3 of "PAxIS" leaves the cursor after the "X".
    const int curseur = zVille->cursorPosition();
    zVille->setText(haut);
    zVille->setCursorPosition(curseur);
}

void TfVilleEdit::Definir(const QString& codePostal, const QString& ville, int code) {
    zCodePostal->setText(codePostal);
    zVille->setText(ville);
    // A code of 0 or less, for example a town not yet saved, shows an empty field rather than "0".
    zCode->setText(code > 0 ? QString::number(code) : QString());
}

QString TfVilleEdit::CodePostal() const {
    return zCodePostal->text();
}

QString TfVilleEdit::Ville() const {
    return zVille->text();
}

// Any postcode of up to ten characters is taken: a practice near a border has Belgian, Swiss and
// Luxembourg towns.
bool TfVilleEdit::Accepter() {
    // The fields are trimmed first, so a field holding only spaces counts as empty.
    if (zCodePostal->text().trimmed().isEmpty() || zVille->text().trimmed().isEmpty()) {
        MessageApp(this, QStringLiteral("Vous ne pouvez laisser un champ vide"), TitreApp,
                   MsgFlag::Ok);
        return false;
    }
    return true;
}
