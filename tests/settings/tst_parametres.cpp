// A practice's settings file on every backend: the same practice gives the same bytes whatever
// its engine, an export imported into a new practice and exported again gives the same file
// (every pair of backends, both ways), the comparison's and the import's exact lines, the rows
// and history an import writes, and the bad files and rows refused with nothing written.

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Historique.h"
#include "settings/CParametresCabinet.h"
#include "settings/ParametresLigne.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/PosteServeur.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTextStream>
#include <QtTest>

#include <map>

namespace {

// Qt returns a null document for text that does not parse, so a malformed file gives an empty
// object here rather than an error; the helpers below only use it on bytes the exporter produced.
QJsonObject racine(const QByteArray& octets) {
    return QJsonDocument::fromJson(octets).object();
}

// Uses Qt's default indented layout; these bytes are only fed back to an import, never compared
// with an export, so their layout does not matter.
QByteArray octets(const QJsonObject& r) {
    return QJsonDocument(r).toJson();
}

// Applies changer to the rows of one part of the file.
QByteArray changerPartie(const QByteArray& fichier, const QString& partie,
                         const std::function<void(QJsonArray&)>& changer) {
    // QJsonObject and QJsonArray are values, so the edited array must be put back into the tables
    // object and that object back into the root; without these two inserts the change would be
    // lost. A part missing from the file reads as an empty array, so changer can create it.
    QJsonObject r = racine(fichier);
    QJsonObject tables = r.value(QStringLiteral("tables")).toObject();
    QJsonArray lignes = tables.value(partie).toArray();
    changer(lignes);
    tables.insert(partie, lignes);
    r.insert(QStringLiteral("tables"), tables);
    return octets(r);
}

// The row of a part whose column has this value.
int indiceLigne(const QJsonArray& lignes, const QString& colonne, const QJsonValue& valeur) {
    // Linear scan that returns the first row whose column equals the value, or -1 when no row
    // matches.
    for (int i = 0; i < lignes.size(); ++i)
        if (lignes.at(i).toObject().value(colonne) == valeur)
            return i;
    return -1;
}

void changerValeur(QJsonArray& lignes, const QString& cle, const QJsonValue& nom,
                   const QString& colonne, const QJsonValue& valeur) {
    // The failed check records the test failure with the looked-up value and returns from this
    // helper, so replace is never reached with -1.
    const int i = indiceLigne(lignes, cle, nom);
    QVERIFY2(i >= 0, qPrintable(nom.toString()));
    // Copy, then overwrite or add the column, then store the copy at the same index; a missing
    // column is added rather than refused.
    QJsonObject o = lignes.at(i).toObject();
    o.insert(colonne, valeur);
    lignes.replace(i, o);
}

TParametresCabinet fichier(const QByteArray& octets) {
    // The file name given here is the one error messages quote, as the expected texts in
    // fichierIllisible_data show.
    return TParametresCabinet::DepuisJson(octets, QStringLiteral("parametres.json"));
}

// Returns the refusal's message, or an empty string when the import went through, so comparing the
// result with an expected message also fails when a bad file is accepted. The second argument is
// false, so rows the practice has but the file lacks are kept.
QString erreurImport(TCConnexion& cnx, const QByteArray& octets, bool apercu = false) {
    try {
        ImporterParametres(cnx, fichier(octets), false, apercu);
    } catch (const EErreur& e) {
        return e.message();
    }
    return QString();
}

// The history rows written, each as "operation|table|libelle|col:avant>apres,...".
QStringList historique(TCConnexion& cnx) {
    QStringList l;
    // The query's rows come back as '|'-joined fields in the order operation, table, libelle,
    // values.
    for (const QString& ligne : LignesRequete(cnx,
                                              QStringLiteral("SELECT operation, nom_table, "
                                                             "libelle, valeurs FROM "
                                                             "TAV_HISTORIQUE ORDER BY "
                                                             "code_historique"),
                                              QString(), true)) {
        // Fields after the third are joined again, so a '|' inside the stored values text is kept.
        // An empty side prints as nothing: an addition gives "est_medecin:>0", a deletion gives
        // "ville:PARIS>".
        const QStringList p = ligne.split(QLatin1Char('|'));
        QStringList valeurs;
        for (const TValeurHistorique& v :
             THistorique::ValeursDepuisTexte(p.mid(3).join(QLatin1Char('|'))))
            valeurs << v.colonne + QLatin1Char(':') + v.avant.toString() + QLatin1Char('>') +
                           v.apres.toString() + (v.secret ? QStringLiteral("(secret)") : QString());
        l << p.mid(0, 3).join(QLatin1Char('|')) + QLatin1Char('|') + valeurs.join(QLatin1Char(','));
    }
    return l;
}

} // namespace

// m_exports caches one export per (backend, practice) pair for allerRetour and
// memesOctetsSurChaqueMoteur. m_refus holds one database per backend that every importRefuse row
// reuses. m_chargees records which of those databases already hold the demo practice.
class TestParametres : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allerRetour_data();
    void allerRetour();
    // Each _data function built by BasesTest::ajouterDonnees gives one row per available backend,
    // in the "base" column these tests fetch.
    void memesOctetsSurChaqueMoteur_data() { BasesTest::ajouterDonnees(); }
    void memesOctetsSurChaqueMoteur();
    void sansUtilisateurs_data() { BasesTest::ajouterDonnees(); }
    void sansUtilisateurs();
    void comparer_data() { BasesTest::ajouterDonnees(); }
    void comparer();
    void importer_data() { BasesTest::ajouterDonnees(); }
    void importer();
    void importRefuse_data();
    void importRefuse();
    void fichierIllisible_data();
    void fichierIllisible();
    void ligneDeCommande_data() { BasesTest::ajouterDonnees(); }
    void ligneDeCommande();
    void processus_data();
    void processus();
    // Frees the databases kept for importRefuse once every test has run.
    void cleanupTestCase() { m_refus.clear(); }

private:
    QByteArray exporter(const QString& backend, bool ancien);
    // The key is (backend, ancien). A failed export is never stored, so a later call tries again.
    std::map<QPair<QString, bool>, QByteArray> m_exports;
    TBasesParBackend m_refus;
    QSet<QString> m_chargees;
};

// The practice's file, with its users, as a backend exports it (made once per backend).
QByteArray TestParametres::exporter(const QString& backend, bool ancien) {
    const auto cle = qMakePair(backend, ancien);
    if (m_exports.count(cle))
        return m_exports.at(cle);
    // The database lives only for this call; only the exported bytes are kept. An empty result
    // means creation or loading failed, and callers check it with isEmpty.
    const auto base = BasesTest::creer(backend);
    if (!base)
        return {};
    TCConnexion& cnx = base->connexion();
    if (!(ancien ? ChargerCabinetAncien(cnx) : ChargerCabinetDemo(cnx)))
        return {};
    // true exports with the users. sansUtilisateurs shows that false leaves out every user part.
    m_exports[cle] = TParametresCabinet::Lire(cnx, true).VersJson();
    return m_exports.at(cle);
}

void TestParametres::allerRetour_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("ancien");
    // Every ordered pair of backends, including a backend paired with itself, once per practice.
    // With three backends that gives 3 × 3 × 2 = 18 rows.
    for (const QString& s : BasesTest::disponibles())
        for (const QString& d : BasesTest::disponibles())
            for (bool ancien : {false, true})
                QTest::newRow(qPrintable(s + QStringLiteral(" -> ") + d +
                                         (ancien ? QStringLiteral(" ancien") : QString())))
                    << s << d << ancien;
}

// Exported, imported into a new practice, exported again: the same bytes, and no difference.
void TestParametres::allerRetour() {
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(bool, ancien);
    // The source export comes from the cache, so each source is exported once across all its
    // destinations.
    const QByteArray a = exporter(source, ancien);
    QVERIFY(!a.isEmpty());
    const auto base = BasesTest::creer(destination);
    QVERIFY(base);
    TCConnexion& cnx = base->connexion();
    // An empty practice means every row of the file must be an addition, hence zero changes and
    // zero deletions. The count check is only a lower bound on the additions.
    QVERIFY(ChargerCabinetVide(cnx));
    const TImportParametres r = ImporterParametres(cnx, fichier(a), false, false);
    QCOMPARE(r.modifications, 0);
    QCOMPARE(r.suppressions, 0);
    QVERIFY(r.ajouts > 900);
    // Exported again with the users, like the source, so both files cover the same parts.
    const QByteArray b = TParametresCabinet::Lire(cnx, true).VersJson();
    // On a mismatch the files are compared line by line. The first differing line is reported with
    // its 1-based number and both texts, and the check returns there. If the shared lines all
    // match, only the line counts can differ.
    if (a != b) {
        const QStringList la = QString::fromUtf8(a).split(QLatin1Char('\n'));
        const QStringList lb = QString::fromUtf8(b).split(QLatin1Char('\n'));
        for (int i = 0; i < std::min(la.size(), lb.size()); ++i)
            QVERIFY2(la.at(i) == lb.at(i),
                     qPrintable(
                         QStringLiteral("ligne %1 : %2 / %3").arg(i + 1).arg(la.at(i), lb.at(i))));
        QCOMPARE(lb.size(), la.size());
    }
    // The comparison must give exactly this one line when the practice matches the file.
    QCOMPARE(ComparerParametres(cnx, fichier(a)).lignes,
             QStringList{QStringLiteral("Aucune différence : le cabinet a les paramètres du "
                                        "fichier.")});
}

// The same practice gives the same bytes on every engine.
void TestParametres::memesOctetsSurChaqueMoteur() {
    QFETCH(QString, base);
    // The embedded Firebird export is the reference; on that backend the check compares the export
    // with itself.
    for (bool ancien : {false, true}) {
        const QByteArray ici = exporter(base, ancien);
        const QByteArray embarque = exporter(QStringLiteral("firebird-embarque"), ancien);
        QVERIFY(!ici.isEmpty());
        QVERIFY(ici == embarque);
    }
    // The header of the export with users: format 1, the program name as prefix, and the users
    // flag set.
    const QJsonObject r = racine(exporter(base, false));
    QCOMPARE(r.value(QStringLiteral("format")).toInt(), 1);
    QVERIFY(r.value(QStringLiteral("logiciel")).toString().startsWith(QLatin1String("TavAdmin ")));
    QCOMPARE(r.value(QStringLiteral("utilisateurs")).toBool(), true);
}

// Without the users: none of their rows, rights, logins or own settings; never a password.
void TestParametres::sansUtilisateurs() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    QVERIFY(ChargerCabinetDemo(cnx));
    // Two options with password-like names and values, one at code -1 (the practice level, as
    // comparer's query shows) and one for user 3. Neither the names nor the values may reach
    // either export.
    InsererOptionTest(cnx, 9001, -1, QStringLiteral("PROXY.PWD"), 0, QStringLiteral("secret-1"));
    InsererOptionTest(cnx, 9002, 3, QStringLiteral("EMAIL_PWD"), 0, QStringLiteral("secret-2"));
    const QByteArray sans = TParametresCabinet::Lire(cnx, false).VersJson();
    const QJsonObject tables = racine(sans).value(QStringLiteral("tables")).toObject();
    // These user parts must be absent altogether, not merely empty.
    for (const char* partie :
         {"GLB_MEDECIN", "ACL_MEDECIN", "SIG_MEDECIN", "OPT_PARAM_MEDECIN_UTILISATEURS"})
        QVERIFY2(!tables.contains(QLatin1String(partie)), partie);
    // A doctor's own class, templates, keys and filter stay with her; the practice's keys
    // (owned by the supervisor account) go.
    const auto libelles = [&](const char* partie) {
        QStringList l;
        for (const QJsonValue& v : tables.value(QLatin1String(partie)).toArray())
            l << v.toObject().value(QStringLiteral("libelle")).toString();
        return l;
    };
    QVERIFY(!libelles("ANT_CLASSE").contains(QStringLiteral("Mes suivis sport")));
    QVERIFY(libelles("ANT_CLASSE").contains(QStringLiteral("Pneumologie")));
    QVERIFY(!libelles("PAR_FILTRE").contains(QStringLiteral("Patients diabétiques")));
    // The exact count pins which keys remain, so a row leaking in and a row dropping out both
    // fail.
    QCOMPARE(libelles("RCT_CLE_ACTE").size(), 7);
    QVERIFY(!libelles("RCT_CLE_ACTE").contains(QStringLiteral("Certificat sportif")));
    // The same forbidden strings are checked in the export without users and in the one with them.
    for (const QByteArray& f : {sans, TParametresCabinet::Lire(cnx, true).VersJson()}) {
        for (const char* secret : {"Sigems-2024", "Bioparc!", "secret-1", "secret-2", "PROXY.PWD",
                                   "EMAIL_PWD", "mot_passe", "mot_de_passe"})
            QVERIFY2(!f.contains(secret), secret);
    }
}

// Three settings changed in the practice: three differences, each named.
void TestParametres::comparer() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    QVERIFY(ChargerCabinetDemo(cnx));
    // The file is taken before the three changes, so it holds the old values: GESTION_ISP at 0,
    // HSBC at inactif -1, and the status "Archivé" present.
    const QByteArray f = TParametresCabinet::Lire(cnx, false).VersJson();
    // Practice options are OPT_PARAM_MEDECIN rows at code_medecin -1; the comparison reports them
    // under OPT_PARAM_MEDECIN_CABINET.
    cnx.Execute(QStringLiteral("UPDATE OPT_PARAM_MEDECIN SET valeur_num = -1 WHERE code_medecin = "
                               "-1 AND mnemonique = 'GESTION_ISP'"),
                true);
    cnx.Execute(QStringLiteral("UPDATE RCT_BANQUE SET inactif = 0 WHERE raison_sociale = 'HSBC "
                               "France'"),
                true);
    cnx.Execute(QStringLiteral("DELETE FROM REF_STATUTDOS WHERE lib_statut = 'Archivé'"), true);
    const TComparaisonParametres c = ComparerParametres(cnx, fichier(f));
    // The sections come in the comparison's own order of parts, not the order the changes were
    // made. Each section gives its title and then one indented line per row.
    QCOMPARE(c.lignes,
             QStringList({QStringLiteral("Statuts de dossier (REF_STATUTDOS)"),
                          QStringLiteral("  seulement dans le fichier : « Archivé »"),
                          QStringLiteral("Banques (RCT_BANQUE)"),
                          QStringLiteral("  « HSBC France », inactif : 0 dans le cabinet, -1 dans "
                                         "le fichier"),
                          QStringLiteral("Options du cabinet (OPT_PARAM_MEDECIN_CABINET)"),
                          QStringLiteral("  « GESTION_ISP », valeur_num : -1 dans le cabinet, 0 "
                                         "dans le fichier"),
                          QStringLiteral("3 différences.")}));
    // Three differences, one per changed row; section titles are not counted.
    QCOMPARE(c.differences, 3);
}

// The preview writes nothing; the import adds, changes, keeps or deletes, each change in the
// history.
void TestParametres::importer() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    QVERIFY(ChargerCabinetDemo(cnx));
    // The history must be active, or the empty and exact history checks below would prove nothing.
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    cnx.Historique().AuteurSysteme(QStringLiteral("essai"));
    QByteArray f = TParametresCabinet::Lire(cnx, false).VersJson();
    // The file is edited in three ways: one group added, two practice options changed, and the
    // HSBC bank removed.
    f = changerPartie(f, QStringLiteral("GLB_GROUPE"), [](QJsonArray& l) {
        l.append(QJsonObject{{QStringLiteral("lib_groupe"), QStringLiteral("Kinésithérapeutes")},
                             {QStringLiteral("est_medecin"), 0},
                             {QStringLiteral("ordre"), 4},
                             {QStringLiteral("inactif"), 0}});
    });
    f = changerPartie(f, QStringLiteral("OPT_PARAM_MEDECIN_CABINET"), [](QJsonArray& l) {
        changerValeur(l, QStringLiteral("mnemonique"), QStringLiteral("GESTION_ISP"),
                      QStringLiteral("valeur_num"), -1);
        // The option that refers to a group carries the group's label, not its code. The import
        // turns the label into the new group's code, as the queries at the end of this test
        // expect.
        changerValeur(l, QStringLiteral("mnemonique"), QStringLiteral("GroupeReferant"),
                      QStringLiteral("valeur_num"), QStringLiteral("Kinésithérapeutes"));
    });
    f = changerPartie(f, QStringLiteral("RCT_BANQUE"), [](QJsonArray& l) {
        l.removeAt(indiceLigne(l, QStringLiteral("raison_sociale"), QStringLiteral("HSBC France")));
    });
    const QStringList ajoutEtModifications = {
        QStringLiteral("Groupes d'utilisateurs (GLB_GROUPE)"),
        QStringLiteral("  ajout : « Kinésithérapeutes »"),
        QStringLiteral("Options du cabinet (OPT_PARAM_MEDECIN_CABINET)"),
        QStringLiteral("  modification : « GESTION_ISP », valeur_num : 0 → -1"),
        QStringLiteral("  modification : « GroupeReferant », valeur_num : « Médecins » → "
                       "« Kinésithérapeutes »")};
    const QStringList avant = LignesRequete(cnx, QStringLiteral("SELECT * FROM GLB_GROUPE"));
    // A preview with deletion enabled lists the HSBC deletion as well, then its counts. The checks
    // that follow show it wrote neither rows nor history.
    const TImportParametres apercu = ImporterParametres(cnx, fichier(f), true, true);
    const QStringList suppressionHsbc = {QStringLiteral("Banques (RCT_BANQUE)"),
                                         QStringLiteral("  suppression : « HSBC France »")};
    QCOMPARE(apercu.lignes, ajoutEtModifications + suppressionHsbc +
                                QStringList{QStringLiteral("Aperçu : 1 ajout, 2 modifications, 1 "
                                                           "suppression ; rien n'a été écrit.")});
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT * FROM GLB_GROUPE")), avant);
    QCOMPARE(historique(cnx), QStringList());

    // Without deletion, the same addition and change lines appear but no bank section. The summary
    // counts 0 deletions and reports the one practice row missing from the file as kept.
    const TImportParametres r = ImporterParametres(cnx, fichier(f), false, false);
    const QStringList bilan = {
        QStringLiteral("Import terminé : 1 ajout, 2 modifications, 0 suppression."),
        QStringLiteral("1 ligne du cabinet absente du fichier est gardée.")};
    QCOMPARE(r.lignes, ajoutEtModifications + bilan);
    const QString groupe = LignesRequete(cnx, QStringLiteral("SELECT code_groupe FROM GLB_GROUPE "
                                                             "WHERE lib_groupe = "
                                                             "'Kinésithérapeutes'"))
                               .value(0);
    // The new group's code comes from the practice, since the file carries none; the check only
    // bounds it from below.
    QVERIFY(groupe.toInt() > 4);
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT lib_groupe, est_medecin, ordre, inactif "
                                               "FROM GLB_GROUPE WHERE code_groupe = ") +
                                    groupe),
             QStringList{QStringLiteral("Kinésithérapeutes|0|4|0")});
    // "NULL" is the text given for null values, so valeur_chaine is shown as NULL and stays unset.
    QCOMPARE(LignesRequete(cnx,
                           QStringLiteral("SELECT mnemonique, valeur_num, valeur_chaine FROM "
                                          "OPT_PARAM_MEDECIN WHERE code_medecin = -1 AND "
                                          "mnemonique IN ('GESTION_ISP', 'GroupeReferant') "
                                          "ORDER BY mnemonique"),
                           QStringLiteral("NULL")),
             QStringList({QStringLiteral("GESTION_ISP|-1|NULL"),
                          QStringLiteral("GroupeReferant|") + groupe + QStringLiteral("|NULL")}));
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT COUNT(*) FROM RCT_BANQUE WHERE "
                                               "raison_sociale = 'HSBC France'")),
             QStringList{QStringLiteral("1")});
    // The history stores codes while the import's lines show labels. GroupeReferant goes from 2 to
    // the new code, where the preview line showed « Médecins » → « Kinésithérapeutes ». An
    // addition has every before value empty.
    QCOMPARE(
        historique(cnx),
        QStringList({QStringLiteral("A|GLB_GROUPE|Kinésithérapeutes|est_medecin:>0,inactif:>0,"
                                    "lib_groupe:>Kinésithérapeutes,ordre:>4"),
                     QStringLiteral("M|OPT_PARAM_MEDECIN|GESTION_ISP|valeur_num:0>-1"),
                     QStringLiteral("M|OPT_PARAM_MEDECIN|GroupeReferant|valeur_num:2>") + groupe}));

    // A second run with deletion: the first import already matches the rest of the file, so only
    // the HSBC deletion is left.
    const TImportParametres suppression = ImporterParametres(cnx, fichier(f), true, false);
    QCOMPARE(suppression.lignes,
             suppressionHsbc + QStringList{QStringLiteral("Import terminé : 0 ajout, 0 "
                                                          "modification, 1 suppression.")});
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT COUNT(*) FROM RCT_BANQUE WHERE "
                                               "raison_sociale = 'HSBC France'")),
             QStringList{QStringLiteral("0")});
    // A deletion's history row keeps every column's old value, including empty ones, with an empty
    // after value.
    QCOMPARE(historique(cnx).last(),
             QStringLiteral("S|RCT_BANQUE|HSBC France|adresse1:>,adresse2:>,code_postal:>,"
                            "inactif:-1>,interlocuteur:>,note:>,ordre:10>,raison_sociale:HSBC "
                            "France>,telephone:>,ville:PARIS>"));
    // After both runs the practice matches the file exactly.
    QCOMPARE(ComparerParametres(cnx, fichier(f)).differences, 0);
}

void TestParametres::importRefuse_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("partie");
    QTest::addColumn<QJsonObject>("ligne");
    QTest::addColumn<QString>("message");
    // Each object is one bad row appended to the named part, and each message is the full French
    // text expected. The row is named by its label columns joined with " / ", with "(vide)" for
    // one that is missing, as in « DURAND / (vide) ».
    const QJsonObject typeInconnu{{QStringLiteral("code_groupe"), QStringLiteral("Inconnu")},
                                  {QStringLiteral("libelle"), QStringLiteral("Téléconsultation")},
                                  {QStringLiteral("options"), 0}};
    // 60 characters against a 50-character column.
    const QJsonObject villeLongue{{QStringLiteral("code_postal"), QStringLiteral("69007")},
                                  {QStringLiteral("ville"), QString(60, QLatin1Char('A'))}};
    const QJsonObject ordreTexte{{QStringLiteral("raison_sociale"), QStringLiteral("Banque neuve")},
                                 {QStringLiteral("ordre"), QStringLiteral("deux")}};
    // 40000 is beyond the column's range of -32768 to 32767, which the message quotes.
    const QJsonObject ordreHorsLimites{{QStringLiteral("lib_groupe"), QStringLiteral("Stagiaires")},
                                       {QStringLiteral("ordre"), 40000}};
    const QJsonObject colonneInconnue{{QStringLiteral("lib_groupe"), QStringLiteral("Stagiaires")},
                                      {QStringLiteral("couleur"), 3}};
    const QJsonObject decimal{{QStringLiteral("lib_groupe"), QStringLiteral("Stagiaires")},
                              {QStringLiteral("ordre"), 2.5}};
    // A password column is refused as not part of the settings. A key column, code_groupe, gets
    // the same message, while a column the table lacks gets its own message.
    const QJsonObject motDePasse{{QStringLiteral("nom"), QStringLiteral("DURAND")},
                                 {QStringLiteral("mot_passe_medecin"), QStringLiteral("x")}};
    const QJsonObject cle{{QStringLiteral("lib_groupe"), QStringLiteral("Stagiaires")},
                          {QStringLiteral("code_groupe"), 1}};
    for (const QString& b : BasesTest::disponibles()) {
        const auto ligne = [&](const char* nom, const char* partie, const QJsonObject& o,
                               const QString& m) {
            QTest::newRow(qPrintable(b + QLatin1Char(' ') + QLatin1String(nom)))
                << b << QString::fromLatin1(partie) << o << m;
        };
        ligne("groupe inconnu", "CON_TYPE_CONSULTATION", typeInconnu,
              QStringLiteral("Consultations types (CON_TYPE_CONSULTATION) : ligne « Inconnu / "
                             "Téléconsultation », colonne code_groupe : « Inconnu » (Groupes "
                             "d'utilisateurs) n'est ni dans le fichier ni dans le cabinet. Rien "
                             "n'a été importé."));
        ligne("texte trop long", "REF_VILLE", villeLongue,
              QStringLiteral("Villes (REF_VILLE) : ligne « 69007 / ") +
                  QString(60, QLatin1Char('A')) +
                  QStringLiteral(" », colonne ville : le texte de 60 caractères dépasse les 50 de "
                                 "la colonne. Rien n'a été importé."));
        ligne("texte pour un nombre", "RCT_BANQUE", ordreTexte,
              QStringLiteral("Banques (RCT_BANQUE) : ligne « Banque neuve », colonne ordre : "
                             "« deux » n'est pas un nombre entier. Rien n'a été importé."));
        ligne("hors limites", "GLB_GROUPE", ordreHorsLimites,
              QStringLiteral("Groupes d'utilisateurs (GLB_GROUPE) : ligne « Stagiaires », colonne "
                             "ordre : 40000 sort des limites de la colonne (-32768 à 32767). Rien "
                             "n'a été importé."));
        ligne("décimal", "GLB_GROUPE", decimal,
              QStringLiteral("Groupes d'utilisateurs (GLB_GROUPE) : ligne « Stagiaires », colonne "
                             "ordre : 2.5 n'est pas un nombre entier. Rien n'a été importé."));
        ligne("mot de passe", "GLB_MEDECIN", motDePasse,
              QStringLiteral("Utilisateurs (GLB_MEDECIN) : ligne « DURAND / (vide) », colonne "
                             "mot_passe_medecin : cette colonne ne fait pas partie des paramètres. "
                             "Rien n'a été importé."));
        ligne("clé", "GLB_GROUPE", cle,
              QStringLiteral("Groupes d'utilisateurs (GLB_GROUPE) : ligne « Stagiaires », colonne "
                             "code_groupe : cette colonne ne fait pas partie des paramètres. Rien "
                             "n'a été importé."));
        ligne("colonne inconnue", "GLB_GROUPE", colonneInconnue,
              QStringLiteral("Groupes d'utilisateurs (GLB_GROUPE) : ligne « Stagiaires », colonne "
                             "couleur : la table GLB_GROUPE de ce cabinet n'a pas cette colonne. "
                             "Rien n'a été importé."));
    }
}

// A row refused: the French message names it, and nothing of the file is written, not even
// the rows before it.
void TestParametres::importRefuse() {
    QFETCH(QString, partie);
    QFETCH(QJsonObject, ligne);
    QFETCH(QString, message);
    QFETCH(QString, base);
    // Nothing is ever written: one practice per backend serves every row.
    TCConnexion* connexion = m_refus.connexion(base);
    QVERIFY(connexion);
    TCConnexion& cnx = *connexion;
    // The demo practice is loaded only the first time a backend is met.
    if (!m_chargees.contains(base)) {
        QVERIFY(ChargerCabinetDemo(cnx));
        m_chargees.insert(base);
    }
    QCOMPARE(cnx.Historique().Verifier(), THistorique::Etat::Actif);
    QByteArray f = TParametresCabinet::Lire(cnx, false).VersJson();
    // A valid extra phone type is placed before the bad row. The query at the end checks that this
    // type, like everything else in the file, was not written.
    f = changerPartie(f, QStringLiteral("REF_TYPE_TELEPHONE"), [](QJsonArray& l) {
        l.append(QJsonObject{{QStringLiteral("lib_type_telephone"), QStringLiteral("Astreinte")}});
    });
    f = changerPartie(f, partie, [&](QJsonArray& l) { l.append(ligne); });
    const QString sql = QStringLiteral("SELECT * FROM REF_TYPE_TELEPHONE ORDER BY 1");
    const QStringList avant = LignesRequete(cnx, sql);
    // Preview and real import must give the same refusal, so the rows are checked even when
    // nothing would be written.
    for (bool apercu : {true, false})
        QCOMPARE(erreurImport(cnx, f, apercu), message);
    QCOMPARE(LignesRequete(cnx, sql), avant);
    QCOMPARE(historique(cnx), QStringList());
}

void TestParametres::fichierIllisible_data() {
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<QString>("message");
    const QString debut = QStringLiteral(
        "Le fichier « parametres.json » n'est pas un fichier de paramètres de TavAdmin : ");
    // The position is 1-based. The 25-character text is cut short, so the error falls one past its
    // end at 26; an empty text gives 1.
    QTest::newRow("coupé") << QByteArray("{\"format\": 1, \"tables\": {")
                           << debut + QStringLiteral("le texte JSON est incorrect au caractère "
                                                     "26.");
    QTest::newRow("vide") << QByteArray()
                          << debut + QStringLiteral("le texte JSON est incorrect "
                                                    "au caractère 1.");
    QTest::newRow("sans tables") << QByteArray("{\"format\": 1}")
                                 << debut + QStringLiteral("la liste des tables manque.");
    // A wrong or missing format gets its own message, without the common prefix, and says that
    // nothing was read.
    QTest::newRow("autre format")
        << QByteArray("{\"format\": 2, \"tables\": {}}")
        << QStringLiteral("Le fichier « parametres.json » est au format 2 ; cette version de "
                          "TavAdmin lit le format 1. Rien n'a été lu.");
    QTest::newRow("sans format")
        << QByteArray("{\"tables\": {}}")
        << QStringLiteral("Le fichier « parametres.json » est au format inconnu ; cette version "
                          "de TavAdmin lit le format 1. Rien n'a été lu.");
    QTest::newRow("table inconnue")
        << QByteArray("{\"format\": 1, \"tables\": {\"GLB_PATIENT\": []}}")
        << debut + QStringLiteral("la table « GLB_PATIENT » n'est pas connue.");
    // Rows are numbered from 1. The empty object in row 1 passes this reading; only the non-object
    // in row 2 is refused.
    QTest::newRow("ligne qui n'est pas un objet")
        << QByteArray("{\"format\": 1, \"tables\": {\"GLB_GROUPE\": [{}, 3]}}")
        << debut + QStringLiteral("la ligne 2 de la table « GLB_GROUPE » n'est pas un objet.");
}

void TestParametres::fichierIllisible() {
    QFETCH(QByteArray, octets);
    QFETCH(QString, message);
    // The refusal comes while the bytes are read, before any database is touched; an accepted file
    // fails the test.
    try {
        fichier(octets);
        QFAIL("fichier accepté");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(), message);
    }
}

// The command line's three actions and their exit codes.
void TestParametres::ligneDeCommande() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    QVERIFY(ChargerCabinetDemo(cnx));
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("cabinet.json"));
    // Output and errors go to the same string, cleared before each run, so texte holds all of one
    // run. Both streams are destroyed when the lambda returns, before texte is read.
    const auto lancer = [&](QStringList arguments, QString& texte) {
        TDemandeParametres d = ExtraireDemandeParametres(arguments);
        texte.clear();
        QTextStream sortie(&texte), erreurs(&texte);
        return ExecuterParametresSur(cnx, d, sortie, erreurs);
    };
    QString texte;
    // Exit code 0 for a written export or for no difference, 1 when differences are found, and 2
    // when the file cannot be read, as the checks below show.
    QCOMPARE(lancer({QStringLiteral("--exporter-parametres"), chemin}, texte), 0);
    QCOMPARE(texte, QStringLiteral("Paramètres du cabinet écrits dans « ") + chemin +
                        QStringLiteral(" ».\n"));
    QCOMPARE(lancer({QStringLiteral("--comparer-parametres"), chemin}, texte), 0);
    // Deleting one status makes the file differ by that single row.
    cnx.Execute(QStringLiteral("DELETE FROM REF_STATUTDOS WHERE lib_statut = 'Archivé'"), true);
    QCOMPARE(lancer({QStringLiteral("--comparer-parametres"), chemin}, texte), 1);
    QCOMPARE(texte, QStringLiteral("Statuts de dossier (REF_STATUTDOS)\n"
                                   "  seulement dans le fichier : « Archivé »\n"
                                   "1 différence.\n"));
    // The preview restores nothing, so the real import that follows adds the status back, and the
    // next comparison returns 0.
    QCOMPARE(lancer({QStringLiteral("--importer-parametres"), chemin, QStringLiteral("--apercu")},
                    texte),
             0);
    QVERIFY(texte.endsWith(QStringLiteral("Aperçu : 1 ajout, 0 modification, 0 suppression ; "
                                          "rien n'a été écrit.\n")));
    QCOMPARE(lancer({QStringLiteral("--importer-parametres"), chemin}, texte), 0);
    QCOMPARE(lancer({QStringLiteral("--comparer-parametres"), chemin}, texte), 0);
    // This file is never created, so reading it fails with code 2.
    QCOMPARE(
        lancer({QStringLiteral("--comparer-parametres"), dossier.filePath("absent.json")}, texte),
        2);
    QVERIFY2(texte.startsWith(QStringLiteral("Impossible de lire le fichier « ")),
             qPrintable(texte));
}

void TestParametres::processus_data() {
    QTest::addColumn<QString>("base");
    // The embedded Firebird backend is left out of the runs as a separate process.
    for (const QString& b : BasesTest::disponibles())
        if (b != QLatin1String("firebird-embarque"))
            QTest::newRow(qPrintable(b)) << b;
}

// The program itself on a station of the database: the supervisor's password first, then the
// three actions and their exit codes; the import's changes in the history under the command.
void TestParametres::processus() {
    QFETCH(QString, base);
    std::unique_ptr<TBaseTest> b = BasesTest::creer(base);
    QVERIFY(b);
    TContexteTest ctx(b->connexion());
    TCConnexion& cnx = b->connexion();
    QVERIFY(ChargerCabinetDemo(cnx));
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("cabinet.json"));
    // Each run starts the program with the environment of a station of the test database and the
    // given password. It waits up to 120000 ms, then returns the exit code, standard output and
    // standard error.
    const auto lancer = [&](const QString& motDePasse, const QStringList& arguments) {
        QProcess p;
        p.setProcessEnvironment(EnvironnementPosteServeur(*b, dossier, motDePasse));
        p.start(QStringLiteral(TAVADMIN_EXE), arguments);
        p.waitForFinished(120000);
        return std::make_tuple(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                               QString::fromUtf8(p.readAllStandardError()));
    };
    const QStringList exporter = {QStringLiteral("--exporter-parametres"), chemin};
    // A wrong password gives code 2, nothing on standard output and the message on standard error,
    // and the export file is not created.
    QCOMPARE(lancer(QStringLiteral("faux"), exporter),
             std::make_tuple(2, QString(),
                             QStringLiteral("Mot de passe du superviseur incorrect : rien n'a été "
                                            "fait.\n")));
    QVERIFY(!QFile::exists(chemin));
    QCOMPARE(std::get<0>(lancer(QString(), exporter)), 0);
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The program's export equals the export without users made in process, byte for byte.
    QCOMPARE(f.readAll(), TParametresCabinet::Lire(cnx, false).VersJson());
    const QStringList comparer = {QStringLiteral("--comparer-parametres"), chemin};
    QCOMPARE(lancer(QString(), comparer),
             std::make_tuple(0,
                             QStringLiteral("Aucune différence : le cabinet a les paramètres du "
                                            "fichier.\n"),
                             QString()));
    // Changing one group's order makes the comparison return 1. The import then sets it back from
    // 9 to 3.
    cnx.Execute(QStringLiteral("UPDATE GLB_GROUPE SET ordre = 9 WHERE lib_groupe = 'Paramédical'"),
                true);
    QCOMPARE(std::get<0>(lancer(QString(), comparer)), 1);
    QCOMPARE(lancer(QString(), {QStringLiteral("--importer-parametres"), chemin}),
             std::make_tuple(0,
                             QStringLiteral("Groupes d'utilisateurs (GLB_GROUPE)\n"
                                            "  modification : « Paramédical », ordre : 9 → 3\n"
                                            "Import terminé : 0 ajout, 1 modification, 0 "
                                            "suppression.\n"),
                             QString()));
    // Exactly one history row is expected in the whole table: the import's change, recorded with
    // the command as its screen.
    QCOMPARE(LignesRequete(cnx,
                           QStringLiteral("SELECT ecran, operation, nom_table, libelle FROM "
                                          "TAV_HISTORIQUE"),
                           QString(), true),
             QStringList{QStringLiteral("tavadmin --importer-parametres|M|GLB_GROUPE|"
                                        "Paramédical")});
    QCOMPARE(std::get<0>(lancer(QString(), comparer)), 0);
}

// Builds a main without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestParametres)
#include "tst_parametres.moc"
