/*
 * Reads and writes two sets of preferences, each field kept as an option row named by a mnemonic:
 * the practice-wide ones through the practice options, and the logged-in user's through that
 * user's options. In each class, Charger copies every row into the public fields and Sauver writes
 * the fields back one row at a time, chained with && so the first failed write stops the rest.
 * Practice-wide yes/no fields are stored as -1 or 0. The user's mail password is unscrambled on
 * loading and scrambled again on saving with the key given at construction.
 */
#include "settings/CPreferences.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "core/StrMan.h"
#include "settings/CBrouilleur.h"
#include "settings/COption.h"
#include "users/CMedecin.h"

namespace {
// True is stored as -1 and false as 0; the practice-wide readers test for == -1, so any other
// stored number, such as 1, reads back as false.
int drapeau(bool valeur) {
    return valeur ? -1 : 0;
}
// The text shown as the extraction comment whenever extraction is off, in place of the stored
// text.
const QString kCommentaire = QStringLiteral("commentaire ...");
} // namespace

// --- Practice-wide ----------------------------------------------------------------------------

int TCPreferencesGenerales::lire(const QString& mnemonique, int defaut, QString* chaine) {
    // Without an item, the default is returned and the text, when asked for, is empty.
    TCOptionItem* item = m_options.GetOptionDefaut(mnemonique, defaut);
    if (chaine)
        *chaine = item ? item->valeur_chaine : QString();
    return item ? item->valeur_num : defaut;
}

// Returns false without writing when no item can be had; the stored text is replaced only when
// chaine is given, otherwise the previous text stays.
bool TCPreferencesGenerales::ecrire(const QString& mnemonique, int defaut, int valeur,
                                    const QString* chaine) {
    TCOptionItem* item = m_options.GetOptionDefaut(mnemonique, defaut);
    if (!item)
        return false;
    item->valeur_num = valeur;
    if (chaine)
        item->valeur_chaine = *chaine;
    return item->Sauver(true);
}

bool TCPreferencesGenerales::Charger() {
    // Only -1 is kept: a stored 5, for example, loads as 0, and the next Sauver writes 0.
    incidenceQcm = lire(QStringLiteral("INC_QCM_INDEX"), 0) == -1 ? -1 : 0;
    modeProfession = lire(QStringLiteral("MODE_PROFESSION"), 0) == -1 ? -1 : 0;
    gestionSexe = lire(QStringLiteral("GESTION_SEXE"), 0) == -1;
    gestionIsp = lire(QStringLiteral("GESTION_ISP"), 0) == -1;
    gestionEstHospi = lire(QStringLiteral("GESTION_ESTHOSPI"), 0) == -1;
    autoResponsable = lire(QStringLiteral("AUTO_RESPONSABLE"), 0) == -1;
    // This row marks true with 1, not -1; the two radio fields are always set opposite to each
    // other.
    consultMemeUtilisateur = lire(QStringLiteral("CONSULT_SAMEDAY"), 0) == 1;
    consultMemeDate = !consultMemeUtilisateur;
    gedMaxi = lire(QStringLiteral("GED_MAXI"), 0);
    // The default -1 here means that a row created on this first read loads as true.
    autoCloture = lire(QStringLiteral("FT_AUTO_CLOTURE"), -1) == -1;
    semiPermanentSupprime = lire(QStringLiteral("FT_SEMI_NOOPEN"), 0) == -1;
    verrouModalite = lire(QStringLiteral("VERROU_MODALITE"), 0) == -1;
    verrouGlossaire = lire(QStringLiteral("VERROU_GLOSSAIRE"), 0) == -1;
    verrouProfession = lire(QStringLiteral("VERROU_PROF"), -1) == -1;
    verrouHprim = lire(QStringLiteral("VERROU_HPRIM"), 0) == -1;
    QString commentaire;
    // The stored text is kept only while extraction is on; with it off, the field gets
    // kCommentaire and the stored text is ignored.
    parametrageExtrait = lire(QStringLiteral("PARAM_EXTRAIT"), 0, &commentaire) == -1;
    commentaireExtraction = parametrageExtrait ? commentaire : kCommentaire;
    journalAnomalies = lire(QStringLiteral("JRN_INTERVANO"), 0) == -1;
    journalComplet = lire(QStringLiteral("JRN_INTERVALL"), 0) == -1;
    return true;
}

bool TCPreferencesGenerales::Sauver(bool) {
    // The stored text is read first so that MemoAEcrire receives both the old and the new comment;
    // with extraction off, an empty text is written.
    const TCOptionItem* stocke = m_options.GetOptionDefaut(QStringLiteral("PARAM_EXTRAIT"), 0);
    const QString extraction =
        parametrageExtrait
            ? MemoAEcrire(stocke ? stocke->valeur_chaine : QString(), commentaireExtraction)
            : QString();
    // The order of the page is kept; because of &&, a false from any row leaves every later row
    // unwritten. VERSION_CCAM is written as 10 for the first version and 0 otherwise, and is not
    // read back by Charger.
    return ecrire(QStringLiteral("INC_QCM_INDEX"), 0, incidenceQcm == -1 ? -1 : 0) &&
           ecrire(QStringLiteral("MODE_PROFESSION"), 0, modeProfession == -1 ? -1 : 0) &&
           ecrire(QStringLiteral("GESTION_SEXE"), 0, drapeau(gestionSexe)) &&
           ecrire(QStringLiteral("GESTION_ISP"), 0, drapeau(gestionIsp)) &&
           ecrire(QStringLiteral("GESTION_ESTHOSPI"), 0, drapeau(gestionEstHospi)) &&
           ecrire(QStringLiteral("AUTO_RESPONSABLE"), 0, drapeau(autoResponsable)) &&
           ecrire(QStringLiteral("CONSULT_SAMEDAY"), -1, consultMemeUtilisateur ? 1 : 0) &&
           ecrire(QStringLiteral("GED_MAXI"), 0, gedMaxi) &&
           ecrire(QStringLiteral("FT_AUTO_CLOTURE"), -1, drapeau(autoCloture)) &&
           ecrire(QStringLiteral("FT_SEMI_NOOPEN"), 0, drapeau(semiPermanentSupprime)) &&
           ecrire(QStringLiteral("VERSION_CCAM"), 0, versionCcam1 ? 10 : 0) &&
           ecrire(QStringLiteral("VERROU_MODALITE"), 0, drapeau(verrouModalite)) &&
           ecrire(QStringLiteral("VERROU_GLOSSAIRE"), 0, drapeau(verrouGlossaire)) &&
           ecrire(QStringLiteral("VERROU_PROF"), -1, drapeau(verrouProfession)) &&
           ecrire(QStringLiteral("VERROU_HPRIM"), 0, drapeau(verrouHprim)) &&
           ecrire(QStringLiteral("PARAM_EXTRAIT"), 0, drapeau(parametrageExtrait), &extraction) &&
           ecrire(QStringLiteral("JRN_INTERVANO"), 0, drapeau(journalAnomalies)) &&
           ecrire(QStringLiteral("JRN_INTERVALL"), 0, drapeau(journalComplet));
}

void TCPreferencesGenerales::SupprimerIncidenceQcm(TCConnexion& connexion) {
    // Deletes every OPT_PARAM_MEDECIN row whose mnemonique is INC_QCM_INDEX, whatever its
    // code_medecin, with the value bound to :m rather than put into the SQL text.
    SupprimerAvecHistorique(connexion,
                            {QStringLiteral("OPT_PARAM_MEDECIN"),
                             {QStringLiteral("code_param_medecin")},
                             {QStringLiteral("mnemonique"), QStringLiteral("code_medecin")},
                             QStringLiteral("mnemonique = :m"),
                             {{QStringLiteral("m"), QStringLiteral("INC_QCM_INDEX")}}});
}

// --- Personal ---------------------------------------------------------------------------------

TCOptionItem* TCPreferencesUtilisateur::num(const QString& mnemonique, int defaut) {
    // The user's rows are reached through the user object; the item may be null, and each caller
    // falls back to its default then.
    return m_utilisateur.OptionNum(mnemonique, defaut);
}

TCOptionItem* TCPreferencesUtilisateur::chaine(const QString& mnemonique) {
    return m_utilisateur.OptionChaine(mnemonique, QString());
}

bool TCPreferencesUtilisateur::Charger() {
    // Unlike the practice-wide flags, any non-zero number reads as true here, so both 1 and -1
    // tick the box.
    const auto coche = [&](const char* m, int d) {
        TCOptionItem* i = num(QString::fromLatin1(m), d);
        return (i ? i->valeur_num : d) != 0;
    };
    const auto nombre = [&](const char* m, int d) {
        TCOptionItem* i = num(QString::fromLatin1(m), d);
        return i ? i->valeur_num : d;
    };
    const auto texte = [&](const char* m) {
        TCOptionItem* i = chaine(QString::fromLatin1(m));
        return i ? i->valeur_chaine : QString();
    };
    itwObligatoireFin = coche("ITW_OBLIGATOIRE_FIN", 0);
    itwAlarmeFermeture = coche("ITW_ALARM_CANCEL", 0);
    ordTexteSeul = coche("ORD_TEXT_ONLY", 0);
    itwAlarmeSauvegarde = coche("ITW_ALARM_SVG", 0);
    pmsiAlarmeFermeture = coche("PMSI_ALARM_CANCEL", 0);
    // Only two values are kept: a stored 0 to 3 gives 1, and 4 or more gives 4.
    pmsiActivite = nombre("PMSI_ACTIVITE", 0) > 3 ? 4 : 1;
    mesPatients = coche("optLISTE_MESPATIENTS", 0);
    ftVisuPdf = coche("FT_VISUPDF", 0);
    ftFermerPdf = coche("FT_FERMERPDF", -1);
    ftImpressionAutoPdf = coche("FT_PRINTAUTOPDF", 0);
    courrierAssistantEnvoi = coche("PERSO_COU_SHOWSENDTO", 0);
    courrierBoutonsParModele = coche("PERSO_COU_BT_PAR_MODELE", 0);
    mailMethode = nombre("EMAIL_METHODE", 1);
    mailEmetteur = texte("EMAIL_EMET");
    mailSmtp = texte("EMAIL_HOST");
    // The port is a number in the row but text in the field, so that what is typed can be checked
    // on saving.
    mailPort = QString::number(nombre("EMAIL_PORT", 25));
    mailAuthentification = nombre("EMAIL_AUTH", 1);
    mailTls = nombre("EMAIL_TLS", 1);
    mailIdentifiant = texte("EMAIL_ID");
    const QString brouille = texte("EMAIL_PWD");
    // An empty stored text stays empty without calling the scrambler, so a user with no password
    // needs no valid key to load.
    mailMotDePasse = brouille.isEmpty() ? QString() : Brouilleur::Debrouiller(brouille, m_cle);
    mailTitre = texte("EMAIL_PDF_SUJET");
    mailCorps = texte("EMAIL_PDF_CORPS");
    return true;
}

int TCPreferencesUtilisateur::PortEnregistre(const QString& texte) {
    bool ok = false;
    // Parsing is in base 10 after compaction: "465" gives 465, while "70000", "0", "abc" or an
    // empty text all give 25.
    const int port = StrMan().Compact(texte).toInt(&ok, 10);
    return ok && port >= 1 && port <= 65535 ? port : 25;
}

// Returns false without writing when the user has no item for the mnemonic.
bool TCPreferencesUtilisateur::ecrireNum(const QString& mnemonique, int defaut, int valeur) {
    TCOptionItem* item = num(mnemonique, defaut);
    if (!item)
        return false;
    item->valeur_num = valeur;
    return item->Sauver(true);
}

// Same as ecrireNum, for the text of the row.
bool TCPreferencesUtilisateur::ecrireChaine(const QString& mnemonique, const QString& valeur) {
    TCOptionItem* item = chaine(mnemonique);
    if (!item)
        return false;
    item->valeur_chaine = valeur;
    return item->Sauver(true);
}

bool TCPreferencesUtilisateur::Sauver(bool) {
    // The field is normalised before the key check, so even a refused save leaves mailPort showing
    // the port that would be stored.
    const int port = PortEnregistre(mailPort);
    mailPort = QString::number(port);
    // The key is checked before any row is written, so an invalid key leaves every row as it was.
    if (!Brouilleur::CleValide(m_cle))
        throw EErreur(QStringLiteral(
            "La clé de brouillage des mots de passe (valeur « CleBrouillageCourriel » des "
            "options de la station) n'est pas valide : il faut 16 caractères différents parmi "
            "les chiffres, les lettres non accentuées, « + » et « / ».\r\nLes préférences n'ont "
            "pas été enregistrées."));
    // The password is compacted and then scrambled; only this scrambled text reaches the database.
    const QString motDePasse = Brouilleur::Brouiller(StrMan().Compact(mailMotDePasse), m_cle);
    const auto n = [&](const char* m, int d, int v) {
        return ecrireNum(QString::fromLatin1(m), d, v);
    };
    const auto t = [&](const char* m, const QString& v) {
        return ecrireChaine(QString::fromLatin1(m), v);
    };
    // For the mail body, the stored text is read first and passed with the new one to MemoAEcrire,
    // as the practice-wide comment is.
    const auto m = [&](const char* mn, const QString& v) {
        const TCOptionItem* stocke = chaine(QString::fromLatin1(mn));
        return t(mn, MemoAEcrire(stocke ? stocke->valeur_chaine : QString(), v));
    };
    // Rows are written in the order of the page; a failed write stops the chain, and the rows
    // before it stay written.
    return n("ITW_OBLIGATOIRE_FIN", 0, drapeau(itwObligatoireFin)) &&
           n("ITW_ALARM_CANCEL", 0, drapeau(itwAlarmeFermeture)) &&
           n("ORD_TEXT_ONLY", 0, drapeau(ordTexteSeul)) &&
           n("ITW_ALARM_SVG", 0, drapeau(itwAlarmeSauvegarde)) &&
           n("PMSI_ALARM_CANCEL", 0, drapeau(pmsiAlarmeFermeture)) &&
           n("PMSI_ACTIVITE", 0, pmsiActivite > 3 ? 4 : 1) &&
           n("optLISTE_MESPATIENTS", 0, drapeau(mesPatients)) &&
           n("FT_VISUPDF", 0, drapeau(ftVisuPdf)) && n("FT_FERMERPDF", -1, drapeau(ftFermerPdf)) &&
           n("FT_PRINTAUTOPDF", -1, drapeau(ftImpressionAutoPdf)) &&
           n("PERSO_COU_SHOWSENDTO", 0, drapeau(courrierAssistantEnvoi)) &&
           n("PERSO_COU_BT_PAR_MODELE", 0, drapeau(courrierBoutonsParModele)) &&
           n("EMAIL_METHODE", 1, mailMethode) && t("EMAIL_EMET", StrMan().Compact(mailEmetteur)) &&
           t("EMAIL_HOST", StrMan().Compact(mailSmtp)) && n("EMAIL_PORT", 25, port) &&
           n("EMAIL_AUTH", 1, mailAuthentification) && n("EMAIL_TLS", 1, mailTls) &&
           t("EMAIL_ID", StrMan().Compact(mailIdentifiant)) && t("EMAIL_PWD", motDePasse) &&
           t("EMAIL_PDF_SUJET", mailTitre) && m("EMAIL_PDF_CORPS", mailCorps);
}
