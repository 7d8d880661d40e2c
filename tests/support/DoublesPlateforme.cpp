/*
 * Keeps platform services in memory for tests: a registry with two hives, private profile files, a
 * shell that records what it is asked to launch or open, and a crontab text. TDoublesPlateforme
 * owns one of each and installs them in Plateforme for its lifetime. It also points the
 * third-party tool folder at a path that does not exist, and its destructor unhooks everything.
 * Tests prepare state through the definir methods and the public flags, then read back the
 * recorded calls and the nombreEcritures counters. Those counters count only writes that passed
 * the failure checks.
 */
#include "support/DoublesPlateforme.h"

#include "core/Erreur.h"
#include "platform/OutilsTiers.h"
#include "platform/Plateforme.h"

#include <QFile>

namespace {

// Drops empty segments, so doubled, leading or trailing backslashes name the same key:
// "\Software\\Tav\" becomes "Software\Tav".
QString normaliser(const QString& cle) {
    return cle.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

// Key, value and file names are stored folded, which makes every lookup case-insensitive.
QString plie(const QString& texte) {
    return texte.toCaseFolded();
}

// Ruche::Local uses slot 1 of m_cles and emplacements; every other hive uses slot 0.
int indice(Ruche ruche) {
    return ruche == Ruche::Local ? 1 : 0;
}

// An empty value name is shown as the default value in error messages.
QString nomAffiche(const QString& nom) {
    return nom.isEmpty() ? QStringLiteral("(par défaut)") : nom;
}

} // namespace

// --- TRegistreMemoire -------------------------------------------------------------------

void TRegistreMemoire::definirChaine(Ruche ruche, const QString& cle, const QString& nom,
                                     const QString& valeur) {
    poser(ruche, cle, nom, QVariant(valeur));
}

void TRegistreMemoire::definirEntier(Ruche ruche, const QString& cle, const QString& nom,
                                     qint32 valeur) {
    poser(ruche, cle, nom, QVariant(valeur));
}

// Stores two bytes, so the value exists but is neither a string nor an integer, and both readers
// throw on it.
void TRegistreMemoire::definirBinaire(Ruche ruche, const QString& cle, const QString& nom) {
    poser(ruche, cle, nom, QVariant(QByteArray("\x01\x02", 2)));
}

// Unlike the reading and writing calls, this takes no scripted failure and creates no key.
void TRegistreMemoire::supprimerValeur(Ruche ruche, const QString& cle, const QString& nom) {
    auto it = m_cles[indice(ruche)].find(plie(normaliser(cle)));
    if (it != m_cles[indice(ruche)].end())
        it->valeurs.remove(plie(nom));
}

void TRegistreMemoire::vider() {
    m_cles[0].clear();
    m_cles[1].clear();
}

void TRegistreMemoire::echouer(const QString& message, int nombre) {
    m_messageEchec = message;
    m_echecs = nombre;
}

QVariant TRegistreMemoire::valeur(Ruche ruche, const QString& cle, const QString& nom) const {
    const QVariant* v = trouver(ruche, cle, nom);
    return v ? *v : QVariant();
}

// An m_echecs of 0 lets the call through. A positive count throws that many times: echouer(m, 2)
// fails the next two calls and lets the third pass. A negative count is never decremented, so
// every call throws.
void TRegistreMemoire::peutEtreEchouer() {
    if (m_echecs == 0)
        return;
    if (m_echecs > 0)
        --m_echecs;
    throw EPlateforme(m_messageEchec);
}

// Every ancestor is created too: after "A\B\C" the keys "a", "a\b" and "a\b\c" all exist for
// cleExiste.
TRegistreMemoire::Cle& TRegistreMemoire::creer(Ruche ruche, const QString& cle) {
    const QStringList parties = normaliser(cle).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (qsizetype n = 1; n < parties.size(); ++n)
        m_cles[indice(ruche)][plie(parties.mid(0, n).join(QLatin1Char('\\')))];
    return m_cles[indice(ruche)][plie(parties.join(QLatin1Char('\\')))];
}

const QVariant* TRegistreMemoire::trouver(Ruche ruche, const QString& cle,
                                          const QString& nom) const {
    const auto it = m_cles[indice(ruche)].constFind(plie(normaliser(cle)));
    if (it == m_cles[indice(ruche)].constEnd())
        return nullptr;
    // valeurs maps the folded name to the pair of the name as first written and its value.
    const auto v = it->valeurs.constFind(plie(nom));
    return v == it->valeurs.constEnd() ? nullptr : &v->second;
}

// An existing value keeps the first spelling of its name and only takes the new value, whatever
// its type.
void TRegistreMemoire::poser(Ruche ruche, const QString& cle, const QString& nom,
                             const QVariant& v) {
    Cle& c = creer(ruche, cle);
    auto it = c.valeurs.find(plie(nom));
    if (it == c.valeurs.end())
        c.valeurs.insert(plie(nom), {nom, v});
    else
        it->second = v;
}

bool TRegistreMemoire::cleExiste(Ruche ruche, const QString& cle) {
    peutEtreEchouer();
    const QString n = normaliser(cle);
    // An empty key after normalizing is the hive's root and always exists.
    return n.isEmpty() || m_cles[indice(ruche)].contains(plie(n));
}

void TRegistreMemoire::creerCle(Ruche ruche, const QString& cle) {
    peutEtreEchouer();
    creer(ruche, cle);
}

bool TRegistreMemoire::valeurExiste(Ruche ruche, const QString& cle, const QString& nom) {
    peutEtreEchouer();
    return trouver(ruche, cle, nom) != nullptr;
}

QString TRegistreMemoire::lireChaine(Ruche ruche, const QString& cle, const QString& nom) {
    peutEtreEchouer();
    const QVariant* v = trouver(ruche, cle, nom);
    if (!v)
        throw EPlateforme(QStringLiteral("La valeur %1 n'existe pas.").arg(nomAffiche(nom)));
    // The stored type must match exactly: an integer is not read as a string, nor a string as an
    // integer.
    if (v->typeId() != QMetaType::QString)
        throw EPlateforme(QStringLiteral("La valeur %1 n'est pas du type attendu (chaîne).")
                              .arg(nomAffiche(nom)));
    return v->toString();
}

qint32 TRegistreMemoire::lireEntier(Ruche ruche, const QString& cle, const QString& nom) {
    peutEtreEchouer();
    const QVariant* v = trouver(ruche, cle, nom);
    if (!v)
        throw EPlateforme(QStringLiteral("La valeur %1 n'existe pas.").arg(nomAffiche(nom)));
    if (v->typeId() != QMetaType::Int)
        throw EPlateforme(QStringLiteral("La valeur %1 n'est pas du type attendu (entier).")
                              .arg(nomAffiche(nom)));
    return v->toInt();
}

void TRegistreMemoire::ecrireChaine(Ruche ruche, const QString& cle, const QString& nom,
                                    const QString& valeur) {
    peutEtreEchouer();
    // The write is counted only after the scripted failure check, so a refused write is not
    // counted.
    ++nombreEcritures;
    poser(ruche, cle, nom, QVariant(valeur));
}

void TRegistreMemoire::ecrireEntier(Ruche ruche, const QString& cle, const QString& nom,
                                    qint32 valeur) {
    peutEtreEchouer();
    ++nombreEcritures;
    poser(ruche, cle, nom, QVariant(valeur));
}

QString TRegistreMemoire::emplacement(Ruche ruche) const {
    return emplacements[indice(ruche)];
}

// --- TProfilPriveMemoire ----------------------------------------------------------------

TProfilPriveMemoire::TProfilPriveMemoire(QString dossierWindows)
    : m_dossierWindows(std::move(dossierWindows)) {}

// A bare name goes in the Windows folder: "tav.ini" becomes m_dossierWindows + "/tav.ini".
// Anything with a slash or backslash is taken as given.
QString TProfilPriveMemoire::cheminComplet(const QString& fichier) const {
    if (!fichier.contains(QLatin1Char('/')) && !fichier.contains(QLatin1Char('\\')))
        return m_dossierWindows + QLatin1Char('/') + fichier;
    return fichier;
}

// Sets up a profile with no access check and no count, creating the file and section as needed. A
// key matched case-insensitively keeps its first spelling.
void TProfilPriveMemoire::definir(const QString& fichier, const QString& section,
                                  const QString& cle, const QString& valeur) {
    const QString chemin = cheminComplet(fichier);
    Section* s = this->section(chemin, section);
    if (!s) {
        m_fichiers[plie(chemin)].append({section, {}});
        s = &m_fichiers[plie(chemin)].last();
    }
    for (auto& c : s->cles)
        if (c.first.compare(cle, Qt::CaseInsensitive) == 0) {
            c.second = valeur;
            return;
        }
    s->cles.append({cle, valeur});
}

// Removing before appending keeps at most one entry per file, however often this is called.
void TProfilPriveMemoire::rendreIllisible(const QString& fichier, bool illisible) {
    m_illisibles.removeAll(plie(cheminComplet(fichier)));
    if (illisible)
        m_illisibles.append(plie(cheminComplet(fichier)));
}

void TProfilPriveMemoire::rendreNonModifiable(const QString& fichier, bool nonModifiable) {
    m_nonModifiables.removeAll(plie(cheminComplet(fichier)));
    if (nonModifiable)
        m_nonModifiables.append(plie(cheminComplet(fichier)));
}

// A file exists once a section was put in it, and it still exists after its sections are removed.
bool TProfilPriveMemoire::existe(const QString& fichier) const {
    return m_fichiers.contains(plie(cheminComplet(fichier)));
}

void TProfilPriveMemoire::verifierLecture(const QString& chemin) const {
    if (m_illisibles.contains(plie(chemin)))
        throw EPlateforme(
            QStringLiteral("Le fichier %1 ne peut pas être lu : accès refusé.").arg(chemin));
}

// An unreadable file refuses writes too, with the reading message.
void TProfilPriveMemoire::verifierEcriture(const QString& chemin) const {
    verifierLecture(chemin);
    if (m_nonModifiables.contains(plie(chemin)))
        throw EPlateforme(
            QStringLiteral("Impossible d'enregistrer le fichier %1 : accès refusé.").arg(chemin));
}

// Returns the first section whose name matches case-insensitively, or null when the file or the
// section is absent.
TProfilPriveMemoire::Section* TProfilPriveMemoire::section(const QString& chemin,
                                                           const QString& nom) {
    auto it = m_fichiers.find(plie(chemin));
    if (it == m_fichiers.end())
        return nullptr;
    for (Section& s : *it)
        if (s.nom.compare(nom, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// Gives defaut when the file, the section or the key is missing, but an unreadable file throws
// even then.
QString TProfilPriveMemoire::lire(const QString& fichier, const QString& section,
                                  const QString& cle, const QString& defaut) {
    const QString chemin = cheminComplet(fichier);
    verifierLecture(chemin);
    if (const Section* s = this->section(chemin, section))
        for (const auto& c : s->cles)
            if (c.first.compare(cle, Qt::CaseInsensitive) == 0)
                return c.second;
    return defaut;
}

void TProfilPriveMemoire::ecrire(const QString& fichier, const QString& section, const QString& cle,
                                 const QString& valeur) {
    verifierEcriture(cheminComplet(fichier));
    ++nombreEcritures;
    definir(fichier, section, cle, valeur);
}

// Access is checked even when there is nothing to remove, and removals are not counted in
// nombreEcritures.
void TProfilPriveMemoire::supprimerCle(const QString& fichier, const QString& section,
                                       const QString& cle) {
    const QString chemin = cheminComplet(fichier);
    verifierEcriture(chemin);
    if (Section* s = this->section(chemin, section))
        s->cles.removeIf([&](const QPair<QString, QString>& c) {
            return c.first.compare(cle, Qt::CaseInsensitive) == 0;
        });
}

void TProfilPriveMemoire::supprimerSection(const QString& fichier, const QString& section) {
    const QString chemin = cheminComplet(fichier);
    verifierEcriture(chemin);
    auto it = m_fichiers.find(plie(chemin));
    if (it != m_fichiers.end())
        it->removeIf(
            [&](const Section& s) { return s.nom.compare(section, Qt::CaseInsensitive) == 0; });
}

QStringList TProfilPriveMemoire::sections(const QString& fichier) {
    const QString chemin = cheminComplet(fichier);
    verifierLecture(chemin);
    QStringList noms;
    // value() gives an empty list for an unknown file, so the result is empty rather than an
    // error.
    for (const Section& s : m_fichiers.value(plie(chemin)))
        noms.append(s.nom);
    return noms;
}

QStringList TProfilPriveMemoire::cles(const QString& fichier, const QString& section) {
    const QString chemin = cheminComplet(fichier);
    verifierLecture(chemin);
    QStringList noms;
    if (const Section* s = this->section(chemin, section))
        for (const auto& c : s->cles)
            noms.append(c.first);
    return noms;
}

// --- TShellDouble -----------------------------------------------------------------------

QString TShellDouble::cheminUNC(const QString& chemin) {
    // The first mapping found whose key starts the path, compared case-insensitively, replaces
    // that prefix. With "Z:" mapped to "\\hote\p", "z:/doc.txt" becomes "\\hote\p/doc.txt". An
    // unmapped path comes back unchanged.
    for (auto it = partages.constBegin(); it != partages.constEnd(); ++it)
        if (chemin.startsWith(it.key(), Qt::CaseInsensitive))
            return it.value() + chemin.mid(it.key().size());
    return chemin;
}

bool TShellDouble::versionExecutable(int& majeur, int& mineur, int& revision, int& build) {
    // Without aUneVersion the outputs are left untouched and false is returned.
    if (!aUneVersion)
        return false;
    majeur = version[0];
    mineur = version[1];
    revision = version[2];
    build = version[3];
    return true;
}

QString TShellDouble::executableAssocie(const QString& extension) {
    // A leading dot is dropped and keys compare case-insensitively, so ".PDF" finds "pdf"; no
    // match gives an empty string.
    QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    for (auto it = executables.constBegin(); it != executables.constEnd(); ++it)
        if (it.key().compare(ext, Qt::CaseInsensitive) == 0)
            return it.value();
    return QString();
}

void TShellDouble::lancerEnAdministrateur(const QString& fichier, const QString& parametres) {
    // The launch is recorded before the scripted failure, so tests see the attempt either way.
    lancementsAdministrateur.append({fichier, parametres});
    if (echecLancementAdministrateur)
        throw EPlateforme(
            QStringLiteral("Impossible de lancer %1 : le programme est introuvable ou "
                           "ne peut pas être exécuté.")
                .arg(fichier));
}

bool TShellDouble::ouvrir(const QString& document) {
    documentsOuverts.append(document);
    return resultatOuvrir;
}

bool TShellDouble::lancer(const QString& programme, const QStringList& arguments) {
    lancements.append({programme, arguments});
    return resultatLancer;
}

// --- TDoublesPlateforme -----------------------------------------------------------------

TDoublesPlateforme::TDoublesPlateforme() {
    // Each double is a member of this object, so Plateforme points at them only while it lives;
    // the destructor resets each pointer to null.
    Plateforme::definirRegistre(&registre);
    Plateforme::definirProfils(&profils);
    Plateforme::definirShell(&shell);
    Plateforme::definirHorloge(&horloge);
    Plateforme::definirAide(&aide);
    Plateforme::definirPlanificateur(&planificateur);
    // Whatever this machine has installed stays out of the tests.
    OutilsTiers::DefinirDossierInstalle(QStringLiteral("/nonexistent/tavadmin-installe"));
}

TDoublesPlateforme::~TDoublesPlateforme() {
    Plateforme::definirRegistre(nullptr);
    Plateforme::definirProfils(nullptr);
    Plateforme::definirShell(nullptr);
    Plateforme::definirHorloge(nullptr);
    Plateforme::definirAide(nullptr);
    Plateforme::definirPlanificateur(nullptr);
    OutilsTiers::DefinirDossierInstalle(QString());
}

bool TShellDouble::supprimerFichier(const QString& chemin) {
    // With echecSuppression set the file is left alone; otherwise it is really removed from disk.
    return !echecSuppression && QFile::remove(chemin);
}

QByteArray TPlanificateurDouble::lire() {
    // Throws when illisible, as a missing crontab command would; otherwise returns the stored
    // text.
    if (illisible)
        throw EPlateforme(QStringLiteral("La commande « crontab » est introuvable sur ce poste : "
                                         "les tâches planifiées ne sont pas accessibles."));
    return texte;
}

void TPlanificateurDouble::ecrire(const QByteArray& nouveau) {
    if (nonModifiable)
        throw EPlateforme(QStringLiteral("Impossible d'enregistrer la table des tâches "
                                         "planifiées.\r\nDétails : écriture refusée"));
    // The count rises only after the text is stored, so a refused write changes neither.
    texte = nouveau;
    ++nombreEcritures;
}
