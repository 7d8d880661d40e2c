/*
 * Loads and saves the station's document-management settings, which live in two stores. The
 * associations are key/value lines of one section of a private profile file, reached through
 * Plateforme::profils(). The folder, the waiting time and the three extension lists go through the
 * TCLocaleOption given at construction. Charger reads each part in its own try block, so one
 * failure does not stop the others. Sauver rewrites the section only when it was read and has
 * changed since, then writes every option value.
 */
#include "gateways/CAssociationGed.h"

#include "core/CAppNames.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "platform/Plateforme.h"
#include "settings/COptionEx.h"

const QString TCAssociationsGed::Fichier = QStringLiteral("taravel.ini");
const QString TCAssociationsGed::Section = QStringLiteral("GEDASSO");
const QString TCAssociationsGed::DefautSalvioDraw = QStringLiteral("tif|tiff|jpg|jpeg|bmp");
const QString TCAssociationsGed::DefautWindows = QStringLiteral("doc|pdf");
const QString TCAssociationsGed::DefautIgnorees = QStringLiteral("avi|mpeg|mpg");

namespace {
const QString kLieuCharger = QStringLiteral("TfOptAssociationGed.Charger");
}

QStringList TCAssociationsGed::DecouperExtensions(const QString& valeur) {
    QStringList extensions;
    // Example: " tif|TIF||tif " gives "tif" and "TIF". The comparison is case-sensitive, so "TIF"
    // stays, while the blank part and the trimmed repeat of "tif" are dropped.
    for (const QString& partie : valeur.split(QLatin1Char('|'))) {
        const QString e = partie.trimmed();
        if (!e.isEmpty() && !extensions.contains(e, Qt::CaseSensitive))
            extensions << e;
    }
    return extensions;
}

QString TCAssociationsGed::JoindreExtensions(const QStringList& extensions) {
    return extensions.join(QLatin1Char('|'));
}

QString TCAssociationsGed::ValeurOuDefaut(const QString& valeur, const QString& defaut) {
    // Only the test trims. A non-blank value is returned unchanged, and its spaces are removed
    // entry by entry later by DecouperExtensions.
    return valeur.trimmed().isEmpty() ? defaut : valeur;
}

QList<TAssociationGed> TCAssociationsGed::LireSection() {
    IProfilPrive& profils = Plateforme::profils();
    QList<TAssociationGed> lignes;
    // One association per key, in the order the profile returns the keys. A key with no value
    // gives an empty application.
    for (const QString& cle : profils.cles(Fichier, Section))
        lignes.append({cle, profils.lire(Fichier, Section, cle, QString())});
    return lignes;
}

void TCAssociationsGed::ecrireSection(const QList<TAssociationGed>& lignes) {
    IProfilPrive& profils = Plateforme::profils();
    // The whole section is deleted first, so an association removed from the list disappears from
    // the file instead of keeping its old key.
    profils.supprimerSection(Fichier, Section);
    for (const TAssociationGed& a : lignes)
        profils.ecrire(Fichier, Section, a.extension, a.application);
}

void TCAssociationsGed::chargerListe(const QString& nom, const QString& defaut,
                                     QStringList& liste) {
    // On failure the list keeps its previous contents (empty on a fresh object), and the error is
    // shown under the common location.
    try {
        liste = DecouperExtensions(
            ValeurOuDefaut(m_options.LireChaineUtilisateur(nom, QString()), defaut));
    } catch (const EErreur& e) {
        ErreurApp(nullptr,
                  QStringLiteral("Erreur au chargement du paramètre ") + nom +
                      QStringLiteral(".\r\nmessage : ") + e.message(),
                  kLieuCharger);
    }
}

bool TCAssociationsGed::Charger() {
    try {
        associations = LireSection();
        // This copy is what Sauver compares against to decide whether the section needs rewriting.
        m_associationsLues = associations;
        associationsLues = true;
    } catch (const EErreur& e) {
        associations.clear();
        // With the flag false, Sauver leaves the section alone, so a file that failed to read is
        // never overwritten with an empty list.
        associationsLues = false;
        ErreurApp(nullptr,
                  QStringLiteral("Erreur au chargement des associations du fichier ") +
                      Plateforme::profils().cheminComplet(Fichier) +
                      QStringLiteral(".\r\nCes associations ne seront pas modifiées.\r\n"
                                     "message : ") +
                      e.message(),
                  kLieuCharger);
    }
    try {
        dossierAuto = m_options.GetAutoGedPath();
        // Automatic integration is on exactly when a non-blank folder is stored. Sauver writes an
        // empty folder when it is off, and the next load reads that back as off.
        integrationAuto = !dossierAuto.trimmed().isEmpty();
    } catch (const EErreur&) {
        // The folder stays as it was.
    }
    try {
        tpsAttente = m_options.TpsAttenteGED();
    } catch (const EErreur&) {
        // The waiting time stays as it was.
    }
    chargerListe(QStringLiteral("GedSalvioDrawExt"), DefautSalvioDraw, extSalvioDraw);
    chargerListe(QStringLiteral("GedWindowsExt"), DefautWindows, extWindows);
    chargerListe(QStringLiteral("GedIgnoreExt"), DefautIgnorees, extIgnorees);
    // Always true: every failure has already been reported or ignored inside.
    return true;
}

bool TCAssociationsGed::Sauver(bool) {
    // After a load with no edits the lists are equal, so the profile section is not touched at
    // all.
    if (associationsLues && associations != m_associationsLues) {
        // Read again just before: what another station wrote meanwhile is what a failure puts
        // back.
        const QList<TAssociationGed> avant = LireSection();
        try {
            ecrireSection(associations);
        } catch (const EErreur&) {
            try {
                // Best-effort restore of the section as it was just before. Its own error is
                // swallowed so that the bare throw below re-raises the original write failure.
                ecrireSection(avant);
            } catch (const EErreur&) {
                // The first failure is the one to report.
            }
            throw;
        }
        // The reference copy moves only after a successful write, so a second save with no further
        // edits skips the section.
        m_associationsLues = associations;
    }
    m_options.SetAutoGedPath(integrationAuto ? dossierAuto : QString());
    m_options.EcrireExtensionsGed(JoindreExtensions(extSalvioDraw), JoindreExtensions(extWindows),
                                  JoindreExtensions(extIgnorees));
    m_options.SetTpsAttenteGED(tpsAttente);
    return true;
}
