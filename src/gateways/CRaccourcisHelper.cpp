/*
 * Decides which shortcuts a station shows on a given screen and builds the menu for them.
 * PosteAutorise matches the computer name against an item's computername value in four ways: "*",
 * the whole value, one entry of its comma list, or an entry used as a wildcard mask. EcranOffert
 * checks the item's flag for the screen. RemplirMenu resets the target, then adds one child per
 * item that passes both tests. The first such item also gives the root its caption, hint, tag,
 * image and click handler.
 */
#include "gateways/CRaccourcisHelper.h"

#include "settings/CRaccourcis.h"

#include <QRegularExpression>

namespace {
// The mask as an anchored expression: every character stands for itself but "*" and "?".
bool correspondMasque(const QString& nom, const QString& masque) {
    QString motif;
    for (const QChar c : masque) {
        if (c == QLatin1Char('*'))
            motif += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            motif += QLatin1Char('.');
        else
            motif += QRegularExpression::escape(QString(c));
    }
    // The anchored pattern makes the mask match the whole name, not part of it. The option lets
    // "*" span any character, line breaks included.
    const QRegularExpression re(QRegularExpression::anchoredPattern(motif),
                                QRegularExpression::DotMatchesEverythingOption);
    return re.match(nom).hasMatch();
}

TMenuRaccourci entree(const TCRaccourciItem& item, const std::function<void(int)>& onClick) {
    TMenuRaccourci e;
    // The two leading spaces indent child captions and hints under the root.
    e.caption = QStringLiteral("  ") + item.mnemonique;
    e.hint = QStringLiteral("  ") + item.libelle;
    e.tag = item.code_raccourci;
    // An ImageIndex of 0 or below becomes -1, meaning no image.
    e.image = item.ImageIndex > 0 ? item.ImageIndex : -1;
    e.onClick = onClick;
    return e;
}
} // namespace

bool TCRaccourcisHelper::PosteAutorise(const QString& computerName, const QString& computername) {
    // Checked before uppercasing, and only the exact value "*" qualifies; " *" does not.
    if (computername == QLatin1String("*"))
        return true;
    // Uppercasing both sides makes every comparison case-insensitive. Example: name "poste3" with
    // value "POSTE1,POSTE?" fails the exact tests, and the mask "POSTE?" then matches "POSTE3".
    const QString nom = computerName.toUpper();
    const QString valeur = computername.toUpper();
    if (valeur == nom)
        return true;
    // Empty parts are dropped, so "A,,B" gives A and B. Entries are not trimmed, so in "A, B" the
    // entry " B" never equals "B".
    const QStringList entrees = valeur.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& e : entrees)
        if (e == nom)
            return true;
    // Masks are tried only after every exact entry has failed.
    for (const QString& e : entrees)
        if (correspondMasque(nom, e))
            return true;
    return false;
}

bool TCRaccourcisHelper::EcranOffert(const TCRaccourciItem& item, int screen) {
    switch (screen) {
    case Tous:
        return true;
    case Connexion:
        return item.actifLogin != 0;
    case Liste:
        return item.actifListe != 0;
    case Dossier:
        return item.actifDossier != 0;
    // An unknown screen value shows nothing.
    default:
        return false;
    }
}

void TCRaccourcisHelper::RemplirMenu(const QString& computerName, const TCRaccourcis& shortcuts,
                                     int screen, const std::function<void(int)>& onClick,
                                     TMenuRaccourci& target) {
    target = TMenuRaccourci();
    // A list never loaded has Count -1, which becomes 0 here, so no item is read.
    const int n = std::max(shortcuts.Count(), 0);
    for (int i = 0; i < n; ++i) {
        const TCRaccourciItem& item = *shortcuts.Item(i);
        if (!PosteAutorise(computerName, item.computername) || !EcranOffert(item, screen))
            continue;
        // The first item shown also stands for the root entry itself.
        if (target.enfants.empty()) {
            target.image = item.ImageIndex > 0 ? item.ImageIndex : -1;
            target.caption = item.mnemonique;
            target.hint = item.libelle;
            target.tag = item.code_raccourci;
            target.onClick = onClick;
        }
        target.enfants.push_back(entree(item, onClick));
    }
}

QString TCRaccourcisHelper::VerifierNomOrdinateur(const QString& nom) {
    if (nom.trimmed().isEmpty())
        return QStringLiteral("Le nom de l'ordinateur ne peut pas être vide.");
    // A comma would split the name into two entries when PosteAutorise reads the value.
    if (nom.contains(QLatin1Char(',')))
        return QStringLiteral("Le nom de l'ordinateur ne peut pas contenir de virgule : \u00ab ") +
               nom + QStringLiteral(" \u00bb.");
    return QString();
}
