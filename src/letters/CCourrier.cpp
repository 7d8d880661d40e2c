/*
 * Maps letter templates between the COU_MODELE_COURRIER table and in-memory objects, keeps their
 * files in a shared folder, and loads and saves several groups of letter options.
 * TCModelesCourriers owns a list of TCModeleCourrier objects, each built from a query row by
 * AssignerChamps and written back through a TCTCou_Modele_Courrier table by SauverProprietes.
 * TCDossierModeles turns every stored file name into a path, then checks with links resolved that
 * the path stays inside the templates folder before archives are listed or restored or a file is
 * moved to the trash folder. SupprimerModele deletes the row, then drops the model from the list,
 * then moves its file. TCDefinitionCourriers, TCTraitementTexte and TCPolicePlan each pair a
 * Charger that copies option values into public fields with a Sauver that writes them back.
 */
#include "letters/CCourrier.h"

#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "platform/ErreursSysteme.h"
#include "platform/Plateforme.h"
#include "settings/COption.h"
#include "settings/COptionEx.h"
#include "users/CMedecin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

namespace {
// Column list handed to Enregistrer in SauverProprietes. It leaves out the key
// code_modele_courrier, and the field lambda there sets every name listed.
const QString kColonnes = QStringLiteral(
    "nom_fichier, libelle, code_medecin, code_groupe, sauvegarder, etape_correspondant, "
    "nb_exemplaire, id_imprimante, type_modele, date_usage");
// Value given to date_usage when the stored date is null or not a valid date.
const QDateTime kDateParDefaut(QDate(1980, 1, 1), QTime(0, 0));

// A row without the column leaves the field as it was, so a partial SELECT keeps the current
// values. siNull goes to AsIntegerOu as its fallback value.
void lireEntier(const TCRecordSet& rs, const QString& colonne, int& champ, int siNull) {
    if (rs.AColonne(colonne))
        champ = rs.AsIntegerOu(colonne, siNull);
}

// A code of zero or less is stored as SQL null, so 0 gives null and 7 gives 7. Type() and
// ConditionListe also treat such codes as absent, and a row with both codes null counts as public.
QVariant codeOuNull(int code) {
    return code > 0 ? QVariant(code) : QVariant();
}

// The name as the local file system writes it: Windows separators become "/".
QString nomLocal(const QString& nom) {
    QString r = nom;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return r;
}

// The real path of a file or folder, links resolved; the part that does not exist yet is
// kept as written. Empty for a loop of links.
QString cheminReel(const QString& chemin, int profondeur = 0) {
    const QFileInfo info(chemin);
    const QString canonique = info.canonicalFilePath();
    if (!canonique.isEmpty())
        return canonique;
    // Past 40 nested steps the walk gives up and returns empty, which estDans always treats as
    // outside the folder.
    if (profondeur > 40)
        return QString();
    // A link whose target is missing still leads somewhere.
    if (info.isSymLink())
        return cheminReel(info.symLinkTarget(), profondeur + 1);
    // At the root, absolutePath equals the path itself, so the recursion stops there.
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath())
        return parent;
    // Resolves the parent and puts the missing last part back on it. For
    // "/srv/modeles/nouveau/x.rtf", where "nouveau" does not exist yet, the walk climbs to the
    // canonical "/srv/modeles" and then appends "nouveau" and "x.rtf".
    const QString reel = cheminReel(parent, profondeur + 1);
    return reel.isEmpty() ? QString() : QDir(reel).filePath(info.fileName());
}

// The trailing slash on the prefix keeps "/srv/modeles2" from counting as inside "/srv/modeles".
// An empty root or path, as from a link loop, is always outside.
bool estDans(const QString& racine, const QString& reel) {
    if (racine.isEmpty() || reel.isEmpty())
        return false;
    const QString prefixe = racine.endsWith(QLatin1Char('/')) ? racine : racine + QLatin1Char('/');
    return reel == racine || reel.startsWith(prefixe);
}

// Uses std::filesystem::rename with an error_code, so failure becomes an EErreur carrying the
// system message. An existing file at the target is replaced. QFile::encodeName gives the path in
// the local 8-bit encoding.
void renommerPar(const QString& source, const QString& cible) {
    std::error_code erreur;
    std::filesystem::rename(QFile::encodeName(source).toStdString(),
                            QFile::encodeName(cible).toStdString(), erreur);
    if (erreur)
        throw EErreur(QStringLiteral("Impossible de renommer le fichier ") + source +
                      QStringLiteral(" en ") + cible + QStringLiteral(".\r\nDétails : ") +
                      QString::fromLocal8Bit(erreur.message().c_str()));
}
} // namespace

// --- Mapping ---------------------------------------------------------------------------------

TCTCou_Modele_Courrier::TCTCou_Modele_Courrier(TCConnexion& connexion)
    : TCTable(QStringLiteral("COU_MODELE_COURRIER"), connexion) {
    // Registers every column with its kind. The third argument is the default passed to AddChamp,
    // and the defaults match the fallbacks in AssignerChamps: 1 copy, printer -1.
    AddChamp(QStringLiteral("code_modele_courrier"), GenreChamp::Entier);
    AddChamp(QStringLiteral("nom_fichier"), GenreChamp::TexteCourt);
    AddChamp(QStringLiteral("libelle"), GenreChamp::TexteLong);
    AddChamp(QStringLiteral("code_medecin"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_groupe"), GenreChamp::Entier);
    AddChamp(QStringLiteral("sauvegarder"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("etape_correspondant"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("nb_exemplaire"), GenreChamp::Entier, 1);
    AddChamp(QStringLiteral("id_imprimante"), GenreChamp::Entier, -1);
    AddChamp(QStringLiteral("type_modele"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("date_usage"), GenreChamp::Date);
    BuildDefaultInsertString();
}

// --- TCModeleCourrier ------------------------------------------------------------------------

void TCModeleCourrier::AssignerChamps(const TCRecordSet& rs) {
    // Each column is read only if the row has it. nb_exemplaire falls back to 1 and id_imprimante
    // to -1; the other integers fall back to 0.
    lireEntier(rs, QStringLiteral("code_modele_courrier"), code, 0);
    if (rs.AColonne(QStringLiteral("nom_fichier")))
        nom_fichier = rs.AsStringOu(QStringLiteral("nom_fichier"));
    if (rs.AColonne(QStringLiteral("libelle")))
        libelle = rs.AsStringOu(QStringLiteral("libelle"));
    lireEntier(rs, QStringLiteral("code_medecin"), code_medecin, 0);
    lireEntier(rs, QStringLiteral("code_groupe"), code_groupe, 0);
    lireEntier(rs, QStringLiteral("sauvegarder"), sauvegarder, 0);
    lireEntier(rs, QStringLiteral("etape_correspondant"), etape_correspondant, 0);
    lireEntier(rs, QStringLiteral("nb_exemplaire"), nb_exemplaire, 1);
    lireEntier(rs, QStringLiteral("id_imprimante"), id_imprimante, -1);
    lireEntier(rs, QStringLiteral("type_modele"), type_modele, 0);
    // A null or invalid date becomes 1980-01-01 00:00. An exception while reading the value gives
    // the current clock time instead.
    if (rs.AColonne(QStringLiteral("date_usage"))) {
        try {
            const QVariant v = rs.Valeur(QStringLiteral("date_usage"));
            const QDateTime d = v.isNull() ? QDateTime() : v.toDateTime();
            date_usage = d.isValid() ? d : kDateParDefaut;
        } catch (...) {
            date_usage = Plateforme::horloge().maintenant();
        }
    }
    // Cleared so that a freshly loaded model is skipped by SauverDefinition when only modified
    // models are saved.
    modifie = false;
}

QString TCModeleCourrier::NomAffiche() const {
    // A libelle made only of spaces falls back to the file name. Otherwise libelle is returned
    // untrimmed.
    return libelle.trimmed().isEmpty() ? nom_fichier : libelle;
}

// The doctor code wins over the group code: a model with code_medecin 3 and code_groupe 2 is
// Prive.
TCModeleCourrier::Genre TCModeleCourrier::Type() const {
    if (code_medecin > 0)
        return Genre::Prive;
    if (code_groupe > 0)
        return Genre::Groupe;
    return Genre::Public;
}

// The body runs through ExecuterUnite with the caller's avecTransaction flag. Enregistrer receives
// the code, m_garde and kColonnes, and its callback fills each column from the fields. A false
// return from Enregistrer is turned into an EErreur inside the unit.
bool TCModeleCourrier::SauverProprietes(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCModeleCourrier.SauverProprietes");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur à la validation des propriétés du modèle.\r\nerr : "),
        avecTransaction, [this] {
            TCTCou_Modele_Courrier table(m_connexion);
            const bool ecrit = table.Enregistrer(code, m_garde, kColonnes, [&](bool) {
                table.FieldByName(QStringLiteral("nom_fichier")).SetAsString(nom_fichier);
                table.FieldByName(QStringLiteral("libelle")).SetAsString(libelle);
                table.FieldByName(QStringLiteral("code_medecin")).Valeur = codeOuNull(code_medecin);
                table.FieldByName(QStringLiteral("code_groupe")).Valeur = codeOuNull(code_groupe);
                table.FieldByName(QStringLiteral("sauvegarder")).SetAsInteger(sauvegarder);
                table.FieldByName(QStringLiteral("etape_correspondant"))
                    .SetAsInteger(etape_correspondant);
                table.FieldByName(QStringLiteral("nb_exemplaire")).SetAsInteger(nb_exemplaire);
                table.FieldByName(QStringLiteral("id_imprimante")).SetAsInteger(id_imprimante);
                table.FieldByName(QStringLiteral("type_modele")).SetAsInteger(type_modele);
                table.FieldByName(QStringLiteral("date_usage")).SetAsDateTime(date_usage);
            });
            if (!ecrit)
                throw EErreur(QStringLiteral("Le modèle n'a pas été créé dans la table "
                                             "COU_MODELE_COURRIER."));
        });
}

// --- TCModelesCourriers ----------------------------------------------------------------------

TCModeleCourrier* TCModelesCourriers::Ajouter(std::unique_ptr<TCModeleCourrier> modele) {
    // The list takes ownership. The model lives on the heap, so the returned pointer survives
    // later additions and stays valid until Retirer erases that entry.
    m_liste.push_back(std::move(modele));
    return m_liste.back().get();
}

// Linear search that returns the first model with that code, or nullptr.
TCModeleCourrier* TCModelesCourriers::Trouver(int code) const {
    for (const auto& m : m_liste)
        if (m->code == code)
            return m.get();
    return nullptr;
}

// Compares addresses, not codes. Returns -1 when the object is not in the list.
int TCModelesCourriers::IndexDe(const TCModeleCourrier* modele) const {
    for (size_t i = 0; i < m_liste.size(); ++i)
        if (m_liste[i].get() == modele)
            return static_cast<int>(i);
    return -1;
}

// index must lie between 0 and size-1. Erasing destroys the model, so any pointer or reference to
// it dies too.
void TCModelesCourriers::Retirer(int index) {
    m_liste.erase(m_liste.begin() + index);
}

// When all four codes are zero or less, the condition matches every row with a positive key.
// Otherwise it keeps public rows plus rows matching any positive code. For example, medecin1=4 and
// groupe1=2 give "public OR code_medecin = :medecin1 OR code_groupe = :groupe1", with parameters
// medecin1=4 and groupe1=2. Parameters are collected only when the pointer is not null.
QString TCModelesCourriers::ConditionListe(int medecin1, int groupe1, int groupe2, int medecin2,
                                           QList<QPair<QString, QVariant>>* parametres) {
    if (medecin1 <= 0 && groupe1 <= 0 && groupe2 <= 0 && medecin2 <= 0)
        return QStringLiteral(" code_modele_courrier > 0 ");
    QString condition = QStringLiteral("(( code_medecin IS NULL ) AND (code_groupe IS NULL)) ");
    const auto ajouter = [&](const char* colonne, const char* nom, int code) {
        if (code <= 0)
            return;
        condition += QStringLiteral(" OR ( ") + QLatin1String(colonne) + QStringLiteral(" = :") +
                     QLatin1String(nom) + QStringLiteral(") ");
        if (parametres)
            parametres->append({QLatin1String(nom), code});
    };
    ajouter("code_medecin", "medecin1", medecin1);
    ajouter("code_medecin", "medecin2", medecin2);
    ajouter("code_groupe", "groupe2", groupe2);
    ajouter("code_groupe", "groupe1", groupe1);
    return condition;
}

// Appends to the current list without emptying it; Charger calls Vider first. Each row becomes a
// new model filled by AssignerChamps, and a failed open goes through Exiger.
bool TCModelesCourriers::ChargerListeModele(int medecin1, int groupe1, int groupe2, int medecin2) {
    const QString lieu = QStringLiteral("TCModelesCourriers.ChargerListeModele");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur au chargement de la liste des modèles.\r\nMessage : "), true, [&] {
            TParametres parametres;
            const QString sql = QStringLiteral("SELECT * FROM COU_MODELE_COURRIER WHERE ") +
                                ConditionListe(medecin1, groupe1, groupe2, medecin2, &parametres);
            std::unique_ptr<TCRecordSet> rs;
            Exiger(m_connexion.OpenRecordSet(sql, rs, 0, parametres));
            for (; !rs->Eof(); rs->Next()) {
                auto m = std::make_unique<TCModeleCourrier>(m_connexion);
                m->AssignerChamps(*rs);
                Ajouter(std::move(m));
            }
        });
}

// With seulementModifies true, only models whose modifie flag is set are written; with false, all
// of them are. Each SauverProprietes receives false for its own transaction and runs inside this
// unit.
bool TCModelesCourriers::SauverDefinition(bool seulementModifies, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCModelesCourriers.SauverDefinition");
    return ExecuterUnite(m_connexion, lieu, lieu,
                         QStringLiteral("Erreur lors de la sauvegarde des définitions de modèles "
                                        "de courriers.\r\nDétails : "),
                         avecTransaction, [&] {
                             // A template that fails is reported and the others still go.
                             for (const auto& m : m_liste)
                                 if (m->modifie || !seulementModifies)
                                     m->SauverProprietes(false);
                         });
}

// Deletes the row by code through SupprimerAvecHistorique, passing the table, key column, libelle
// column and condition. The in-memory list is left unchanged; SupprimerModele removes the model
// afterwards.
bool TCModelesCourriers::SupprimerLigne(const TCModeleCourrier& modele) {
    const QString lieu = QStringLiteral("TfOptModeleCourrier.bSupprimerClick");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la suppressin du modele.\r\nDétails : "), true, [&] {
            SupprimerAvecHistorique(m_connexion, {QStringLiteral("COU_MODELE_COURRIER"),
                                                  {QStringLiteral("code_modele_courrier")},
                                                  {QStringLiteral("libelle")},
                                                  QStringLiteral("code_modele_courrier = :code"),
                                                  {{QStringLiteral("code"), modele.code}}});
        });
}

// --- TCDossierModeles ------------------------------------------------------------------------

TCDossierModeles::TCDossierModeles(const QString& dossier) {
    // Trims the setting and strips trailing separators, but a one-character path is kept whole.
    // For example, "/srv/modeles//" becomes "/srv/modeles".
    QString d = CheminLocal(dossier.trimmed());
    while (d.size() > 1 && (d.endsWith(QLatin1Char('/')) || d.endsWith(QLatin1Char('\\'))))
        d.chop(1);
    m_dossier = d;
}

// Throws when no folder is set or when the path is not an existing folder.
void TCDossierModeles::VerifierDossier() const {
    if (m_dossier.isEmpty())
        throw EErreur(QStringLiteral("Le dossier des modèles de courriers n'est pas paramétré "
                                     "sur ce poste (valeur \"Modele\")."));
    if (!QFileInfo(m_dossier).isDir())
        throw EErreur(QStringLiteral("Le dossier des modèles de courriers est introuvable : ") +
                      QStringLiteral("\r\n") + m_dossier);
}

// Backslashes become "/" first, so "..\x.rtf" is caught too. The name is refused when it is empty,
// starts with "/", has a drive letter, is absolute, or has any ".." part. "a/../b.rtf" is refused
// even though it would stay inside. An accepted name such as "sous/lettre.rtf" becomes the folder
// plus "/sous/lettre.rtf" once the link check passes.
QString TCDossierModeles::CheminModele(const QString& nomFichier) const {
    const QString nom = nomLocal(nomFichier.trimmed());
    static const QRegularExpression lecteur(QStringLiteral("^[A-Za-z]:"));
    bool refuse = nom.isEmpty() || nom.startsWith(QLatin1Char('/')) || nom.contains(lecteur) ||
                  QDir::isAbsolutePath(nom);
    for (const QString& partie : nom.split(QLatin1Char('/')))
        refuse = refuse || partie == QLatin1String("..");
    if (refuse)
        throw EErreur(QStringLiteral("Le nom de fichier du modèle « ") + nomFichier +
                      QStringLiteral(" » désigne un fichier hors du dossier des modèles : "
                                     "opération refusée."));
    VerifierDossier();
    const QString chemin = m_dossier + QLatin1Char('/') + nom;
    VerifierDedans(chemin);
    return chemin;
}

// The folder is shared: anyone who writes there can put a link in place of a sub-folder or a
// file, and a move or a copy through it would take a file out of the share or write outside.
void TCDossierModeles::VerifierDedans(const QString& chemin) const {
    // Both the folder and the target are resolved, so a folder that is itself reached through a
    // link still compares correctly. A target that does not exist yet is resolved through its
    // existing parent.
    const QString racine = cheminReel(m_dossier);
    const QString reel = cheminReel(chemin);
    if (!estDans(racine, reel))
        throw EErreur(QStringLiteral("« ") + chemin +
                      QStringLiteral(" » mène hors du dossier des modèles (lien symbolique vers "
                                     "« ") +
                      (reel.isEmpty() ? QStringLiteral("?") : reel) +
                      QStringLiteral(" ») : opération refusée, aucun fichier n'a été déplacé."));
}

// Runs the link check before creating anything. mkdir creates only one level, and isDir is checked
// again afterwards because creation can report success and still leave no folder.
QString TCDossierModeles::SousDossier(const QString& nom) const {
    VerifierDossier();
    const QString chemin = m_dossier + QLatin1Char('/') + nom;
    VerifierDedans(chemin);
    if (QFileInfo(chemin).isDir())
        return chemin;
    if (!QDir().mkdir(chemin) || !QFileInfo(chemin).isDir())
        throw EErreur(QStringLiteral("Impossible d'accéder au dossier : \r\n") + chemin +
                      QStringLiteral("\r\nDétails : ") +
                      QStringLiteral("le dossier ne peut pas être créé (droits d'écriture "
                                     "sur le dossier des modèles ?)."));
    return chemin;
}

// completeBaseName keeps every dot but the last, so "a.b.rtf" gives the start "a.b." and the end
// ".rtf". With "lettre.rtf", the name "lettre.1.rtf" (12 characters, needing at least 7+4)
// matches, case-insensitively. A template without an extension never has archives.
bool TCDossierModeles::EstArchiveDe(const QString& nomArchive, const QString& nomFichier) {
    const QFileInfo modele(nomLocal(nomFichier));
    const QString debut = modele.completeBaseName() + QLatin1Char('.');
    const QString fin = QLatin1Char('.') + modele.suffix();
    // "lettre.rtf" itself is no archive: the dot after the stem and the one before the
    // extension are two characters.
    return !modele.suffix().isEmpty() && nomArchive.size() >= debut.size() + fin.size() &&
           nomArchive.startsWith(debut, Qt::CaseInsensitive) &&
           nomArchive.endsWith(fin, Qt::CaseInsensitive);
}

// CheminModele validates the name first. Files, hidden ones included, are read from the archives
// folder in name order. Each entry holds the archive name, size, modification time, template path
// and archive absolute path.
QList<TArchiveModele> TCDossierModeles::ListerArchives(const QString& nomFichier) const {
    const QString modele = CheminModele(nomFichier);
    const QDir archives(DossierArchives());
    QList<TArchiveModele> liste;
    const QString nom = QFileInfo(modele).fileName();
    const QString racine = cheminReel(m_dossier);
    for (const QFileInfo& f : archives.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        // An archive that is a link to a file outside the share is not offered.
        if (!EstArchiveDe(f.fileName(), nom) || !estDans(racine, cheminReel(f.filePath())))
            continue;
        liste.append({f.fileName(), f.size(), f.lastModified(), modele, f.absoluteFilePath()});
    }
    return liste;
}

// The temporary file sits next to the template, so the final rename in Restaurer stays within one
// folder.
QString TCDossierModeles::FichierTemporaire(const QString& nomFichier) const {
    return CheminModele(nomFichier) + QStringLiteral(".restauration~");
}

// The archive must lie directly in the archives folder and match this template's name before any
// file is touched.
void TCDossierModeles::Restaurer(const QString& archive, const QString& nomFichier) const {
    const QString modele = CheminModele(nomFichier);
    const QFileInfo infoArchive(archive);
    if (infoArchive.absolutePath() != QFileInfo(DossierArchives()).absoluteFilePath() ||
        !EstArchiveDe(infoArchive.fileName(), QFileInfo(modele).fileName()))
        throw EErreur(QStringLiteral("Le fichier ") + archive +
                      QStringLiteral(" n'est pas une archive de ce modèle."));
    VerifierDedans(archive);
    const QString temporaire = FichierTemporaire(nomFichier);
    QFile sortie(temporaire);
    // NewOnly makes creation fail if the file already exists. The exists test separates a
    // concurrent or interrupted restore from any other open failure.
    if (!sortie.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(temporaire))
            throw EErreur(QStringLiteral("Une restauration de ce modèle est déjà en cours : le "
                                         "fichier temporaire ") +
                          temporaire +
                          QStringLiteral(" existe.\r\nAttendez la fin de cette restauration, ou "
                                         "supprimez ce fichier si elle a été interrompue, puis "
                                         "recommencez."));
        throw EErreur(QStringLiteral("Impossible de créer le fichier ") + temporaire +
                      QStringLiteral(".\r\nDétails : ") + TexteErreurFichier(sortie));
    }
    try {
        QFile entree(archive);
        if (!entree.open(QIODevice::ReadOnly))
            throw EErreur(QStringLiteral("Impossible d'ouvrir le fichier ") + archive +
                          QStringLiteral(".\r\nDétails : ") + TexteErreurFichier(entree));
        const QByteArray contenu = entree.readAll();
        if (sortie.write(contenu) != contenu.size() || !sortie.flush())
            throw EErreur(QStringLiteral("Impossible d'écrire le fichier ") + temporaire +
                          QStringLiteral(".\r\nDétails : ") + TexteErreurFichier(sortie));
        // The restored file gets the current time as its modification date, and owner read and
        // write are added so it can be edited.
        sortie.setFileTime(Plateforme::horloge().maintenant(), QFileDevice::FileModificationTime);
        sortie.close();
        sortie.setPermissions(sortie.permissions() | QFileDevice::WriteOwner |
                              QFileDevice::ReadOwner);
    } catch (...) {
        sortie.close();
        QFile::remove(temporaire);
        throw;
    }
    arret(QStringLiteral("restauration"));
    try {
        // The template is replaced by one rename of the complete copy, not rewritten in place. If
        // the rename fails, the temporary file is removed.
        renommerPar(temporaire, modele);
    } catch (...) {
        QFile::remove(temporaire);
        throw;
    }
}

// Returns empty when the file exists as a readable regular file; otherwise it returns a message
// for the user. A bad name still throws through CheminModele.
QString TCDossierModeles::ObstacleCorbeille(const QString& nomFichier) const {
    const QString modele = CheminModele(nomFichier);
    const QFileInfo info(modele);
    if (!info.exists())
        return QStringLiteral("Le fichier ") + modele + QStringLiteral(" est introuvable.");
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("Le fichier ") + modele + QStringLiteral(" n'est pas lisible.");
    return QString();
}

// Moves the file into the trash folder under the same name. A file already there with that name is
// replaced by renommerPar.
void TCDossierModeles::EnvoyerCorbeille(const QString& nomFichier) const {
    const QString modele = CheminModele(nomFichier);
    renommerPar(modele, DossierCorbeille() + QLatin1Char('/') + QFileInfo(modele).fileName());
}

// Order matters: the user is asked about any file obstacle first, then the row is deleted, then
// the model leaves the list, then the file moves. When poursuivre answers false, or the row delete
// fails, nothing is removed and false is returned.
bool SupprimerModele(TCModelesCourriers& liste, TCModeleCourrier& modele,
                     const TCDossierModeles& dossier,
                     const std::function<bool(const QString& raison)>& poursuivre) {
    dossier.DossierCorbeille();
    const QString obstacle = dossier.ObstacleCorbeille(modele.nom_fichier);
    if (!obstacle.isEmpty() && !poursuivre(obstacle))
        return false;
    if (!liste.SupprimerLigne(modele))
        return false;
    // Copied before Retirer, because erasing the entry destroys modele.
    const QString nom = modele.nom_fichier;
    liste.Retirer(liste.IndexDe(&modele));
    // When the file had an obstacle and the user went on anyway, only the row and list entry go,
    // and the file is left alone.
    if (!obstacle.isEmpty())
        return true;
    if (dossier.PointArret)
        dossier.PointArret(QStringLiteral("suppression"));
    try {
        dossier.EnvoyerCorbeille(nom);
    } catch (const EErreur& e) {
        // Reached only after the row is deleted, so the message says the file stayed in the
        // templates folder.
        throw EErreur(QStringLiteral("Le modèle a été supprimé, mais son fichier n'a pas pu "
                                     "être placé dans la corbeille : il reste dans le dossier "
                                     "des modèles.\r\nDétails : ") +
                      e.message());
    }
    return true;
}

// --- TCDefinitionCourriers -------------------------------------------------------------------

TCDefinitionCourriers::TCDefinitionCourriers(TCConnexion& connexion, TCGlobaleOption& options)
    : Modeles(connexion), m_connexion(connexion), m_options(options) {}

// Empties the list and loads every template (all codes zero). RtfAvance is true only for the
// stored value -1, and a missing RCT_TEMPLATE option gives 0. The result reflects only the
// template load.
bool TCDefinitionCourriers::Charger() {
    Modeles.Vider();
    const bool charge = Modeles.ChargerListeModele(0, 0, 0, 0);
    TCOptionItem* rtf = m_options.GetOptionDefaut(QStringLiteral("RTF_AVANCE"), 0);
    TCOptionItem* rct = m_options.GetOptionDefaut(QStringLiteral("RCT_TEMPLATE"), 0);
    RtfAvance = rtf && rtf->valeur_num == -1;
    RctTemplate = rct ? rct->valeur_num : 0;
    return charge;
}

// Saves only modified templates, then stores RtfAvance as -1 or 0. If the option is missing, false
// is returned after the templates were already saved. RctTemplate is stored only by
// SauverRctTemplate.
bool TCDefinitionCourriers::Sauver(bool avecTransaction) {
    if (!Modeles.SauverDefinition(true, avecTransaction))
        return false;
    TCOptionItem* rtf = m_options.GetOptionDefaut(QStringLiteral("RTF_AVANCE"), 0);
    if (!rtf)
        return false;
    rtf->valeur_num = RtfAvance ? -1 : 0;
    return rtf->Sauver(true);
}

bool TCDefinitionCourriers::SauverRctTemplate(int code) {
    TCOptionItem* rct = m_options.GetOptionDefaut(QStringLiteral("RCT_TEMPLATE"), 0);
    if (!rct)
        return false;
    rct->valeur_num = code;
    // The field takes the new code even when the option save that follows fails.
    RctTemplate = code;
    return rct->Sauver(true);
}

// --- TCTraitementTexte -----------------------------------------------------------------------

const QStringList& TCTraitementTexte::Noms() {
    static const QStringList noms = {QStringLiteral("Microsoft Word 95"),
                                     QStringLiteral("Microsoft Word 97/2000/XP"),
                                     QStringLiteral("WordPad"), QStringLiteral("Star Office 5.x"),
                                     QStringLiteral("Open Office 1.x ou 2.x")};
    return noms;
}

// Indexes 3 and above give "sxw"; lower ones, -1 included, give "doc".
QString TCTraitementTexte::Extension(int nom) {
    return nom >= 3 ? QStringLiteral("sxw") : QStringLiteral("doc");
}

// Case-insensitive match against Noms(); -1 when no entry matches.
int TCTraitementTexte::IndexNom(const QString& nom) {
    for (int i = 0; i < Noms().size(); ++i)
        if (Noms().at(i).compare(nom, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TCTraitementTexte::Charger() {
    // A station where nothing was ever stored has no "OptionLocale" key, which the option
    // reads take for an error: it simply has no word processor yet.
    const QString cle = QStringLiteral("Software\\") + AppNames().Editeur + QStringLiteral("\\") +
                        AppNames().NomApplication + QStringLiteral("\\OptionLocale");
    if (!Plateforme::registre().cleExiste(static_cast<Ruche>(m_options.ModeRegistre), cle)) {
        nom = modeleNom = ordoNom = -1;
        chemin.clear();
        modeleChemin.clear();
        ordoChemin.clear();
        autreModele = autreOrdo = false;
        return true;
    }
    // An empty general name gives -1 and no path. An unknown name also gives -1, but the path is
    // still read. Each secondary name and path is read only when its flag is set.
    const QString general = m_options.WPNom();
    nom = general.isEmpty() ? -1 : IndexNom(general);
    chemin = general.isEmpty() ? QString() : m_options.WPPath();
    autreModele = m_options.WPAutreModele();
    modeleNom = autreModele ? IndexNom(m_options.WPModeleNom()) : -1;
    modeleChemin = autreModele ? m_options.WPModelePath() : QString();
    autreOrdo = m_options.WPAutreOrdo();
    ordoNom = autreOrdo ? IndexNom(m_options.WPOrdoNom()) : -1;
    ordoChemin = autreOrdo ? m_options.WPOrdoPath() : QString();
    return true;
}

namespace {
// Any index outside the list, -1 included, gives an empty name.
QString nomOuVide(int index) {
    return index >= 0 && index < TCTraitementTexte::Noms().size()
               ? TCTraitementTexte::Noms().at(index)
               : QString();
}

// The path to store: the trimmed one when it names a file, else the former value.
QString cheminRetenu(const QString& saisi, const QString& ancien) {
    const QString c = saisi.trimmed();
    return !c.isEmpty() && FichierExiste(c) ? c : ancien;
}
} // namespace

// The general name is always written, empty for -1. Secondary names and paths are written only
// when their flag is set, so stored values stay as they were otherwise. The flag argument is
// unused, and the result is always true.
bool TCTraitementTexte::Sauver(bool) {
    m_options.SetWPNom(nomOuVide(nom));
    m_options.SetWPPath(cheminRetenu(chemin, m_options.WPPath()));
    m_options.SetWPAutreModele(autreModele);
    if (autreModele) {
        m_options.SetWPModeleNom(nomOuVide(modeleNom));
        m_options.SetWPModelePath(cheminRetenu(modeleChemin, m_options.WPModelePath()));
    }
    m_options.SetWPAutreOrdo(autreOrdo);
    if (autreOrdo) {
        m_options.SetWPOrdoNom(nomOuVide(ordoNom));
        m_options.SetWPOrdoPath(cheminRetenu(ordoChemin, m_options.WPOrdoPath()));
    }
    return true;
}

// --- TCPolicePlan ----------------------------------------------------------------------------

const char* const TCPolicePlan::MnemoniquesCouleurs[NombreCouleurs] = {
    "COULEUR_CONSULT", "COULEUR_SYNTH", "COULEUR_ATCD", "COULEUR_ORDO"};
// Default colours, matched by position with the mnemonics above; OptionNum receives them as
// defaults.
const int TCPolicePlan::CouleursDefaut[NombreCouleurs] = {15780518, 8454143, 16777113, 12639424};

namespace {
// Placeholder in the stored heading RTF. DonnerChaineRtf replaces it with the text, and Sauver
// puts it back.
const QString kMarque = QStringLiteral("T*A*V");

QString mnemoniqueNiveau(int niveau) {
    return QStringLiteral("PLAN_LEVEL") + QString::number(niveau);
}
} // namespace

QString TCPolicePlan::TexteNiveau(int niveau) {
    return QStringLiteral("Taravel Niveau ") + QString::number(niveau);
}

// RTF font sizes count half points, so taille 12 writes "\fs24". Every \fsN in the string is
// replaced, whatever its old size.
QString TCPolicePlan::ForcerTailleRtf(int taille, const QString& rtf) {
    static const QRegularExpression motTaille(QStringLiteral("\\\\fs\\d+"));
    QString r = rtf;
    r.replace(motTaille, QStringLiteral("\\fs") + QString::number(taille * 2));
    return r;
}

// The options already read are asked rather than the heading cache of the session, which
// keeps the values of the login: a second visit of the page shows what the first one saved.
QString TCPolicePlan::RtfStocke(int niveau) const {
    TCOptionItem* item = nullptr;
    // The stored string is used only when it is not empty; otherwise PlanLevelRtf supplies the
    // text.
    if (m_utilisateur.Options().Find(mnemoniqueNiveau(niveau), item) &&
        !item->valeur_chaine.isEmpty())
        return item->valeur_chaine;
    return m_utilisateur.Options().PlanLevelRtf(niveau);
}

int TCPolicePlan::TailleStockee(int niveau) const {
    TCOptionItem* item = nullptr;
    // Only a stored size above 4 is trusted; 0 to 4 fall back to PlanLevelTaille.
    if (m_utilisateur.Options().Find(mnemoniqueNiveau(niveau), item) && item->valeur_num > 4)
        return item->valeur_num;
    return m_utilisateur.Options().PlanLevelTaille(niveau);
}

// Text that is already RTF only has its size forced. Plain text has each CRLF turned into "\par "
// plus CRLF and each tab into "\tab ", so "A\r\nB" gives "A\par \r\nB". That text replaces the
// marker in the stored RTF. On a std::exception, the error is reported and the text is returned
// unchanged.
QString TCPolicePlan::DonnerChaineRtf(int niveau, const QString& texte) const {
    try {
        if (texte.startsWith(QLatin1String("{\\rtf")))
            return ForcerTailleRtf(TailleStockee(niveau), texte);
        QString converti = texte;
        converti.replace(QStringLiteral("\r\n"), QStringLiteral("\\par \r\n"));
        converti.replace(QLatin1Char('\t'), QStringLiteral("\\tab "));
        QString rtf = RtfStocke(niveau);
        rtf.replace(kMarque, converti);
        return ForcerTailleRtf(TailleStockee(niveau), rtf);
    } catch (const std::exception&) {
        ErreurApp(nullptr,
                  QStringLiteral("Une erreur est survenue dans DonnerChaineRtf : \r\n") +
                      MessageErreurCourante(),
                  QStringLiteral("TfOptPolicePlan.DonnerChaineRtf"));
        return texte;
    }
}

// niveau must run from 1 to NombreNiveaux; level 1 maps to Taille1 and level 5 to Taille5.
int& TCPolicePlan::Taille(int niveau) {
    int* tailles[NombreNiveaux] = {&Taille1, &Taille2, &Taille3, &Taille4, &Taille5};
    return *tailles[niveau - 1];
}

// Each level's RTF is built around its sample label at the stored size. A colour whose option item
// is null keeps its default.
bool TCPolicePlan::Charger() {
    for (int n = 1; n <= NombreNiveaux; ++n) {
        Taille(n) = TailleStockee(n);
        Rtf[n] = DonnerChaineRtf(n, TexteNiveau(n));
    }
    for (int i = 0; i < NombreCouleurs; ++i) {
        TCOptionItem* item =
            m_utilisateur.OptionNum(QLatin1String(MnemoniquesCouleurs[i]), CouleursDefaut[i]);
        Couleurs[i] = item ? item->valeur_num : CouleursDefaut[i];
    }
    return true;
}

// The size is forced into the RTF again, and the sample label is swapped back for the marker, so
// the stored template stays generic. A missing option returns false, and levels already written
// stay saved.
bool TCPolicePlan::Sauver(bool) {
    for (int n = 1; n <= NombreNiveaux; ++n) {
        TCOptionItem* item = m_utilisateur.Option(mnemoniqueNiveau(n));
        if (!item)
            return false;
        QString rtf = ForcerTailleRtf(Taille(n), Rtf[n]);
        rtf.replace(TexteNiveau(n), kMarque);
        item->valeur_chaine = rtf;
        item->valeur_num = Taille(n);
        Exiger(item->Sauver(true));
    }
    for (int i = 0; i < NombreCouleurs; ++i) {
        TCOptionItem* item =
            m_utilisateur.OptionNum(QLatin1String(MnemoniquesCouleurs[i]), CouleursDefaut[i]);
        if (!item)
            return false;
        item->valeur_num = Couleurs[i];
        Exiger(item->Sauver(true));
    }
    return true;
}
