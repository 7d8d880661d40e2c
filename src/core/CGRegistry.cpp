/*
 * Keeps one open key for each of two hives and routes every read and write through the platform
 * registry interface, using the key recorded for the hive the caller names. Ouvrir or
 * OuvrirSection sets that key, and creates it only in read-write mode. Reads fall back to the
 * caller's default when no key is open or the value is absent, while writes need an open key.
 * Platform errors are rethrown as EGRegException carrying the value name, and failed opens also
 * set CodeErreur to -1 or -2 depending on the hive.
 */
#include "core/CGRegistry.h"

#include "core/Messages.h"
#include "core/StrMan.h"
#include "platform/Plateforme.h"

namespace {
// Only hive numbers 0 and 1 index the two-slot arrays. Every public method taking a hive number
// checks this first and, for any other number, returns quietly or gives an empty or zero result.
bool rucheValide(int ruche) {
    return ruche == 0 || ruche == 1;
}

// The cast relies on the Ruche enumerators having the values 0 and 1 in the same order as the hive
// numbers; callers check rucheValide before reaching it.
Ruche versRuche(int ruche) {
    return static_cast<Ruche>(ruche);
}

// Key paths are joined with a backslash, e.g. vendor "V" and application "A" give Software\V\A.
const QString kSeparateur = QStringLiteral("\\");
} // namespace

TCGRegistry::TCGRegistry(const QString& editeur, int mode, const QString& application)
    : m_mode(mode), m_editeur(editeur), m_application(application) {}

TCGRegistry::~TCGRegistry() {
    // Both hives' keys are released with the store.
    m_ouvertes[0] = m_ouvertes[1] = false;
}

// The same path serves both hives; OuvrirSection appends a section name below it.
QString TCGRegistry::cleApplication() const {
    return QStringLiteral("Software") + kSeparateur + m_editeur + kSeparateur + m_application;
}

// Also empty for an invalid hive number and for a hive whose last open failed, since ouvrirCle
// clears the flag before trying.
QString TCGRegistry::cleOuverte(int ruche) const {
    if (!rucheValide(ruche) || !m_ouvertes[ruche])
        return QString();
    return m_cles[ruche];
}

// CodeErreur keeps only the last failure: when both hives fail in Ouvrir, hive 1 is tried second
// and leaves -2.
void TCGRegistry::echec(int ruche) {
    CodeErreur = ruche == 0 ? -1 : -2;
}

// Opens a key of one hive; in read-write mode a missing key is created.
bool TCGRegistry::ouvrirCle(int ruche, const QString& cle, bool creer) {
    // Clearing the flag first means a failed or throwing attempt leaves the hive with no open key
    // rather than the one opened before, so later reads return defaults and writes throw.
    m_ouvertes[ruche] = false;
    IRegistre& registre = Plateforme::registre();
    if (!registre.cleExiste(versRuche(ruche), cle)) {
        if (!creer)
            return false;
        registre.creerCle(versRuche(ruche), cle);
    }
    m_cles[ruche] = cle;
    m_ouvertes[ruche] = true;
    return true;
}

// Tries both hives independently, so one failing does not keep the other from opening, and returns
// true only if both opened. Platform exceptions are swallowed here and reported only through the
// result and CodeErreur.
bool TCGRegistry::Ouvrir() {
    bool resultat = true;
    for (int ruche = 0; ruche <= 1; ++ruche) {
        bool ouverte = false;
        try {
            // In any mode other than ModeLectureEcriture a missing application key is not created
            // and counts as a failure.
            ouverte = ouvrirCle(ruche, cleApplication(), m_mode == ModeLectureEcriture);
        } catch (const EErreur&) {
            ouverte = false;
        }
        if (!ouverte) {
            resultat = false;
            echec(ruche);
        }
    }
    return resultat;
}

// Replaces the hive's current key with Software\vendor\application\nom, so later reads and writes
// of that hive go to the section; unlike Ouvrir it throws on failure.
void TCGRegistry::OuvrirSection(const QString& nom, int ruche) {
    if (!rucheValide(ruche))
        return;
    bool ouverte = false;
    try {
        ouverte =
            ouvrirCle(ruche, cleApplication() + kSeparateur + nom, m_mode == ModeLectureEcriture);
    } catch (const EErreur&) {
        ouverte = false;
    }
    if (!ouverte) {
        echec(ruche);
        throw EGRegException(RemplacerPourcent(
            QStringLiteral("Impossible d'ouvrir la sous clé % de la table de registre"), nom));
    }
}

// Points the hive back at the application key itself, which undoes an earlier OuvrirSection on
// that hive; the key is never created here, even in read-write mode.
void TCGRegistry::Reinitialiser(int ruche) {
    if (!rucheValide(ruche))
        return;
    bool ouverte = false;
    try {
        ouverte = ouvrirCle(ruche, cleApplication(), false);
    } catch (const EErreur&) {
        ouverte = false;
    }
    if (!ouverte) {
        echec(ruche);
        throw EGRegException(
            QStringLiteral("Impossible de réinitiliser l'accès à la base de registre"));
    }
}

// A hive without an open key holds no value: reads give their default.
bool TCGRegistry::valeurPresente(int ruche, const QString& nom) {
    return m_ouvertes[ruche] &&
           Plateforme::registre().valeurExiste(versRuche(ruche), m_cles[ruche], nom);
}

void TCGRegistry::exigerCleOuverte(int ruche) const {
    if (!m_ouvertes[ruche])
        throw EPlateforme(QStringLiteral("Aucune clé de registre n'est ouverte."));
}

void TCGRegistry::LireChaine(const QString& nom, const QString& defaut, QString& valeur,
                             int ruche) {
    // An invalid hive clears valeur instead of applying defaut.
    if (!rucheValide(ruche)) {
        valeur.clear();
        return;
    }
    try {
        // Both the existence check and the read can throw; either is reported with the value name.
        if (valeurPresente(ruche, nom))
            valeur = Plateforme::registre().lireChaine(versRuche(ruche), m_cles[ruche], nom);
        else
            valeur = defaut;
    } catch (const EErreur& e) {
        throw EGRegException(erreurLecture(nom, e.message()));
    }
}

int TCGRegistry::LireEntier(const QString& nom, int defaut, int ruche) {
    // An invalid hive gives 0, not defaut.
    if (!rucheValide(ruche))
        return 0;
    try {
        if (valeurPresente(ruche, nom))
            return Plateforme::registre().lireEntier(versRuche(ruche), m_cles[ruche], nom);
        return defaut;
    } catch (const EErreur& e) {
        throw EGRegException(erreurLecture(nom, e.message()));
    }
}

void TCGRegistry::EcrireChaine(const QString& nom, const QString& valeur, int ruche) {
    if (!rucheValide(ruche))
        return;
    try {
        // exigerCleOuverte throws when this hive has no open key, for instance after Fermer or a
        // failed open.
        exigerCleOuverte(ruche);
        Plateforme::registre().ecrireChaine(versRuche(ruche), m_cles[ruche], nom, valeur);
    } catch (const EErreur& e) {
        throw EGRegException(erreurEcriture(nom, e.message()));
    }
}

void TCGRegistry::EcrireEntier(const QString& nom, int valeur, int ruche) {
    if (!rucheValide(ruche))
        return;
    try {
        exigerCleOuverte(ruche);
        Plateforme::registre().ecrireEntier(versRuche(ruche), m_cles[ruche], nom, valeur);
    } catch (const EErreur& e) {
        throw EGRegException(erreurEcriture(nom, e.message()));
    }
}

// The message is the formatted line, a CRLF, then the platform's own detail, e.g. "Impossible de
// lire la valeur <Largeur>" followed by the underlying message.
QString TCGRegistry::erreurLecture(const QString& nom, const QString& detail) {
    return RemplacerPourcent(QStringLiteral("Impossible de lire la valeur <%>"), nom) +
           QStringLiteral("\r\n") + detail;
}

QString TCGRegistry::erreurEcriture(const QString& nom, const QString& detail) {
    return RemplacerPourcent(QStringLiteral("Impossible de mettre à jour la valeur <%>"), nom) +
           QStringLiteral("\r\n") + detail;
}

// After this, reads of either hive return their defaults and writes throw until a key is opened
// again.
void TCGRegistry::Fermer() {
    try {
        // Local first, then User. The hive files are written at each change, so closing only
        // forgets the open keys.
        m_ouvertes[1] = false;
        m_ouvertes[0] = false;
    } catch (...) {
        MessageApp(nullptr, QStringLiteral("Erreur lors de la fermeture de la base de registre."),
                   TitreApp, MsgFlag::Ok);
    }
}
