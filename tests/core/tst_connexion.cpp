/*
 * Exercises the database connection class with Qt Test. Some tests need no server: they only check
 * parameter parsing and the SQL fragments built for quoting, NULL tests, LIKE and row limits. The
 * others open a prepared base through TAVADMIN_BASE_TEST on the rows BasesTest::ajouterDonnees
 * supplies, and check reads, retries after a lost link, brackets, rollback callbacks and metadata.
 * A scripted message service records every dialog and reported error, so tests can assert that
 * nothing was shown or exactly what was. Each StartTransaction ticket must go back to Commit or
 * Rollback, and scope guards restore sql_mode, the stop flag and the cursor even when a check
 * returns early.
 */
#include "core/Application.h"
#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Diagnostic.h"
#include "core/Erreur.h"
#include "core/Schema.h"
#include "support/BasesTest.h"
#include "support/ServiceMessagesScripte.h"

#include <QtTest>

namespace {
// Exact text that Commit raises on the outer bracket once an inner bracket has rolled back;
// crochetsImbriques and retourArriere compare against it.
const QString kAnnulee = QStringLiteral("La transaction a été annulée : une opération a échoué.");

// A connection given only its server type (and optional Port and Protocol); not connected.
void parametrer(TCConnexion& cnx, const QString& type, const QString& port = QString(),
                const QString& protocole = QString()) {
    cnx.Params().DataBaseType = type;
    cnx.Params().Port = port;
    cnx.Params().Protocol = protocole;
    // Parametrer reads the three fields set just above, so it must come after them. It derives
    // famille, Port and Protocole from them (rules in parametrer_data) and opens no connection.
    cnx.Parametrer();
}

// Binds the label as a parameter, so labels with apostrophes or accents need no quoting. The tests
// use the count to see what a unit left behind, from this connection or from another one.
int compterGroupes(TCConnexion& cnx, const QString& libelle) {
    return cnx.lookupInt(QStringLiteral("count(*)"), QStringLiteral("GLB_GROUPE"),
                         QStringLiteral("lib_groupe = :l"), {{QStringLiteral("l"), libelle}});
}

// Values are bound, not spliced into the SQL. With false the statement runs outside a bracket of
// its own; a failure, such as a duplicate key, reaches the caller as an EErreur.
void insererGroupe(TCConnexion& cnx, int code, const QString& libelle) {
    cnx.Execute(QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe) VALUES (:c, :l)"),
                false, {{QStringLiteral("c"), code}, {QStringLiteral("l"), libelle}});
}

// The screen cursor as the connection uses it: what it read, set and put back.
class TCurseurTrace : public ICurseurEcran {
public:
    // Start value. Every case must find the cursor back at 3, so a restore that skips or uses the
    // wrong value shows up.
    int courant = 3;
    QStringList trace;
    int Lire() override {
        trace << QStringLiteral("lire");
        return courant;
    }
    void Definir(int curseur) override {
        trace << QStringLiteral("definir %1").arg(curseur);
        courant = curseur;
    }
    // Sets an unmistakable value, so a missing final Definir leaves courant at 99 and fails the
    // check.
    void AttenteSql() override {
        trace << QStringLiteral("attente");
        courant = 99;
    }
};

// Returns the raised EErreur's message, or an empty string when f returns normally. Tests use
// isEmpty() to assert that a call raised. Other exception types are not caught.
QString messageLeve(const std::function<void()>& f) {
    try {
        f();
    } catch (const EErreur& e) {
        return e.message();
    }
    return QString();
}
} // namespace

// Slots with a _data twin run once per data row. Those whose rows come from
// BasesTest::ajouterDonnees get a fresh base from TAVADMIN_BASE_TEST at their start.
class TestConnexion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parametrer_data();
    void parametrer();
    void fragments_data();
    void fragments();
    void limite_data();
    void limite();
    void connexionRefusee_data();
    void connexionRefusee();

    void lecture_data() { BasesTest::ajouterDonnees(); }
    void lecture();
    void repriseApresEchec_data() { BasesTest::ajouterDonnees(); }
    void repriseApresEchec();
    void modeStrict_data() { BasesTest::ajouterDonnees(); }
    void modeStrict();
    void tablesHorsInnoDB_data() { BasesTest::ajouterDonnees(); }
    void tablesHorsInnoDB();
    void avertissementHorsInnoDB_data();
    void avertissementHorsInnoDB();
    void pasDeReconnexionEnFin_data() { BasesTest::ajouterDonnees(); }
    void pasDeReconnexionEnFin();
    void curseurSql_data() { BasesTest::ajouterDonnees(); }
    void curseurSql();
    void openRecordSetWhere_data() { BasesTest::ajouterDonnees(); }
    void openRecordSetWhere();
    void lookups_data() { BasesTest::ajouterDonnees(); }
    void lookups();
    void metadonnees_data() { BasesTest::ajouterDonnees(); }
    void metadonnees();
    void generateurs_data() { BasesTest::ajouterDonnees(); }
    void generateurs();
    void uniteAtomique_data() { BasesTest::ajouterDonnees(); }
    void uniteAtomique();
    void crochetsImbriques_data() { BasesTest::ajouterDonnees(); }
    void crochetsImbriques();
    void retourArriere_data() { BasesTest::ajouterDonnees(); }
    void retourArriere();
    void executeErreurs_data() { BasesTest::ajouterDonnees(); }
    void executeErreurs();
    void likeParametre_data() { BasesTest::ajouterDonnees(); }
    void likeParametre();
    void schemaComplet_data() { BasesTest::ajouterDonnees(); }
    void schemaComplet();
};

// The rows show the rules. The family is found from the type text whatever its case ("firebird
// 2.0" and "FireBird 2" both give Firebird). A non-numeric port ("30x", "abc") falls back to the
// family default, 3050 or 3306. An empty protocol gets the family default and a given one is kept.
// "MySQL 3.23" still gets mysql-4.0. An unknown type gives Aucune, port 0 and an empty protocol.
void TestConnexion::parametrer_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("protocole");
    QTest::addColumn<int>("famille");
    QTest::addColumn<int>("portAttendu");
    QTest::addColumn<QString>("protocoleAttendu");
    // The enum values go in as int because the data columns are declared int.
    const int fb = int(TCConnexion::Famille::Firebird), my = int(TCConnexion::Famille::MySQL);
    QTest::newRow("firebird sans port") << "FireBird 2.1"
                                        << ""
                                        << "" << fb << 3050 << "firebird-2.0";
    QTest::newRow("firebird port invalide") << "FireBird 2"
                                            << "30x"
                                            << "" << fb << 3050 << "firebird-2.0";
    QTest::newRow("firebird port") << "firebird 2.0"
                                   << "3051"
                                   << "" << fb << 3051 << "firebird-2.0";
    QTest::newRow("firebird protocole") << "FireBird 2.1"
                                        << ""
                                        << "firebird-2.1" << fb << 3050 << "firebird-2.1";
    QTest::newRow("mysql sans port") << "MySQL 4.x"
                                     << ""
                                     << "" << my << 3306 << "mysql-4.0";
    QTest::newRow("mysql port invalide") << "MySQL 3.23"
                                         << "abc"
                                         << "" << my << 3306 << "mysql-4.0";
    QTest::newRow("mysql port") << "MySQL 4.0"
                                << "3307"
                                << "" << my << 3307 << "mysql-4.0";
    QTest::newRow("mysql protocole") << "MySQL 4.x"
                                     << ""
                                     << "mysql-5" << my << 3306 << "mysql-5";
    QTest::newRow("type inconnu") << "Oracle"
                                  << ""
                                  << "" << int(TCConnexion::Famille::Aucune) << 0 << "";
}

void TestConnexion::parametrer() {
    QFETCH(QString, type);
    QFETCH(QString, port);
    QFETCH(QString, protocole);
    TCConnexion cnx;
    ::parametrer(cnx, type, port, protocole);
    QTEST(int(cnx.famille()), "famille");
    QTEST(cnx.Port(), "portAttendu");
    QTEST(cnx.Protocole(), "protocoleAttendu");
    // Parametrer never connects, whatever the row.
    QVERIFY(!cnx.EstConnecte());
}

// Firebird doubles the apostrophe and MySQL escapes it with a backslash. On Firebird both LIKE
// forms compare UPPER of each side under the FR_FR collation. The parameter form also casts the
// parameter to VARCHAR(255) in ISO8859_1 so that a collation can apply to it. MySQL uses plain
// LIKE.
void TestConnexion::fragments_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("quote");
    QTest::addColumn<QString>("quoteSans");
    QTest::addColumn<QString>("isNull");
    QTest::addColumn<QString>("like");
    QTest::addColumn<QString>("likeParam");
    QTest::newRow("firebird") << "FireBird 2.1"
                              << "'l''eau'"
                              << "l''eau"
                              << "(nom IS NULL)"
                              << "UPPER (nom COLLATE FR_FR) LIKE UPPER('l''eau' COLLATE FR_FR)"
                              << "UPPER (nom COLLATE FR_FR) LIKE UPPER(CAST(:motif AS VARCHAR(255) "
                                 "CHARACTER SET ISO8859_1) COLLATE FR_FR)";
    QTest::newRow("mysql") << "MySQL 4.x"
                           << "'l\\'eau'"
                           << "l\\'eau"
                           << "ISNULL(nom)"
                           << "nom LIKE 'l\\'eau'"
                           << "nom LIKE :motif";
}

void TestConnexion::fragments() {
    QFETCH(QString, type);
    TCConnexion cnx;
    ::parametrer(cnx, type);
    // With true the escaped text gets its surrounding quotes; with false only the escaped body
    // comes back, ready to be placed inside a literal.
    QTEST(cnx.QuoteValue(QStringLiteral("l'eau"), true), "quote");
    QTEST(cnx.QuoteValue(QStringLiteral("l'eau"), false), "quoteSans");
    QCOMPARE(cnx.QuoteValue(QStringLiteral("sans apostrophe"), true),
             QStringLiteral("'sans apostrophe'"));
    QTEST(cnx.IsNullExpr(QStringLiteral("nom")), "isNull");
    QTEST(cnx.LikeExpr(QStringLiteral("nom"), QStringLiteral("l'eau")), "like");
    QTEST(cnx.LikeExprParam(QStringLiteral("nom"), QStringLiteral("motif")), "likeParam");
    // A leading colon on the parameter name is accepted and gives the same fragment as the bare
    // name.
    QCOMPARE(cnx.LikeExprParam(QStringLiteral("nom"), QStringLiteral(":motif")),
             cnx.LikeExprParam(QStringLiteral("nom"), QStringLiteral("motif")));
    // Quote character and wildcards are the same for both families.
    QCOMPARE(cnx.QuoteChar() + cnx.WildcardAll() + cnx.WildcardOne(), QStringLiteral("'%_"));
}

// Firebird puts FIRST n right after SELECT and writes that keyword in capitals. For example,
// "select nom from GLB_MEDECIN" with 5 gives "SELECT FIRST 5 nom from GLB_MEDECIN"; the rest of
// the text is untouched. MySQL appends " LIMIT n". A limit of zero or below returns the SQL
// unchanged on both.
void TestConnexion::limite_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("firebird") << "FireBird 2.1"
                              << "SELECT nom FROM GLB_MEDECIN" << 1
                              << "SELECT FIRST 1 nom FROM GLB_MEDECIN";
    QTest::newRow("firebird minuscules")
        << "FireBird 2.1"
        << "select nom from GLB_MEDECIN" << 5 << "SELECT FIRST 5 nom from GLB_MEDECIN";
    QTest::newRow("firebird sans limite") << "FireBird 2.1"
                                          << "select nom from T" << 0 << "select nom from T";
    QTest::newRow("mysql") << "MySQL 4.x"
                           << "select nom from GLB_MEDECIN" << 1
                           << "select nom from GLB_MEDECIN LIMIT 1";
    QTest::newRow("mysql limite negative") << "MySQL 4.x"
                                           << "select nom from T" << -1 << "select nom from T";
}

void TestConnexion::limite() {
    QFETCH(QString, type);
    QFETCH(QString, sql);
    QFETCH(int, maxRows);
    TCConnexion cnx;
    ::parametrer(cnx, type);
    QTEST(cnx.AvecLimite(sql, maxRows), "attendu");
}

// reponses are the scripted answers to the retry question, and questions is the number of dialogs
// expected. Each Oui leads to another attempt and another question; Non stops. With an empty list,
// Connecter(false) asks nothing at all.
void TestConnexion::connexionRefusee_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<int>>("reponses");
    QTest::addColumn<int>("questions");
    QTest::newRow("firebird non") << "FireBird 2.1" << QList<int>{MsgResultat::Non} << 1;
    QTest::newRow("firebird oui puis non")
        << "FireBird 2.1" << QList<int>{MsgResultat::Oui, MsgResultat::Non} << 2;
    QTest::newRow("mysql non") << "MySQL 4.x" << QList<int>{MsgResultat::Non} << 1;
    QTest::newRow("mysql oui puis non")
        << "MySQL 4.x" << QList<int>{MsgResultat::Oui, MsgResultat::Non} << 2;
    QTest::newRow("firebird non interactif") << "FireBird 2.1" << QList<int>{} << 0;
}

// Nothing listens on port 1 of the loopback: the server "refuses" at once.
void TestConnexion::connexionRefusee() {
    QFETCH(QString, type);
    QFETCH(QList<int>, reponses);
    QFETCH(int, questions);
    TServiceMessagesScripte service;
    for (int r : reponses)
        service.reponses.enqueue(r);
    TCConnexion cnx;
    cnx.Params().Host = QStringLiteral("localhost");
    cnx.Params().DataBaseName = QStringLiteral("/nulle/part.fdb");
    cnx.Params().Login = QStringLiteral("SYSDBA");
    cnx.Params().PassWord = QStringLiteral("secret-jamais-montre");
    ::parametrer(cnx, type, QStringLiteral("1"));
    // The argument is true only when a question is expected, which makes the attempt interactive.
    QVERIFY(!cnx.Connecter(questions > 0));
    QVERIFY(!cnx.EstConnecte());
    // The driver's own error text is kept and is embedded in the dialog built below.
    QVERIFY(!cnx.DernierMessageServeur().isEmpty());
    QCOMPARE(service.messages.size(), questions);
    const QString attendu =
        QStringLiteral("Impossible de se connecter à la base de donnée.\r\n"
                       "Vérifiez que le serveur et votre réseau sont bien en service\r\n"
                       "ou vérifiez vos paramètres de connexions.\r\n\r\n"
                       "Dernier message du serveur : \r\n") +
        cnx.DernierMessageServeur() + QStringLiteral("\r\n\r\nVoulez-vous retentez la connexion ?");
    for (const DemandeMessage& m : std::as_const(service.messages)) {
        QCOMPARE(m.texte, attendu);
        // The flag value is checked as a whole, together with the retry marker, title, buttons and
        // icon.
        QCOMPARE(m.drapeaux, 148);
        QVERIFY(m.reprise);
        QCOMPARE(m.titre, TitreApplication());
        QVERIFY(m.boutons == BoutonsMessage::OuiNon);
        QVERIFY(m.icone == IconeMessage::Avertissement);
        // The password set above never appears in the dialog, even though the text embeds the
        // server message.
        QVERIFY(!m.texte.contains(QLatin1String("secret-jamais-montre")));
    }
}

void TestConnexion::lecture() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    std::unique_ptr<TCRecordSet> rs;
    // On an empty table OpenRecordSet returns false and leaves rs null rather than holding an
    // empty set.
    QVERIFY(!cnx.OpenRecordSet(QStringLiteral("SELECT * FROM GLB_GROUPE"), rs));
    QVERIFY(!rs);
    for (int i = 1; i <= 3; ++i)
        insererGroupe(cnx, i, QStringLiteral("Groupe %1").arg(i));
    // With maxRows 1 and descending order only code 3 comes back, so one Next reaches Eof.
    QVERIFY(cnx.OpenRecordSet(
        QStringLiteral("select code_groupe, lib_groupe from GLB_GROUPE order by code_groupe desc"),
        rs, 1));
    // Column names match whatever their case: "CODE_GROUPE" reads the lower-case column.
    QCOMPARE(rs->AsInteger(QStringLiteral("CODE_GROUPE")), 3);
    QCOMPARE(rs->AsString(QStringLiteral("lib_groupe")), QStringLiteral("Groupe 3"));
    rs->Next();
    QVERIFY(rs->Eof());
    QVERIFY(cnx.OpenRecordSet(QStringLiteral("SELECT code_groupe, ordre FROM GLB_GROUPE WHERE "
                                             "code_groupe >= :min ORDER BY code_groupe"),
                              rs, 0, {{QStringLiteral("min"), 2}}));
    QCOMPARE(rs->AsInteger(QStringLiteral("code_groupe")), 2);
    // ordre was not inserted, so it is NULL.
    QVERIFY(rs->IsNull(QStringLiteral("ordre")));
    rs->Next();
    QCOMPARE(rs->AsInteger(QStringLiteral("code_groupe")), 3);
    rs->Next();
    QVERIFY(rs->Eof());
    // The values of each row, however they are asked for: NULL or an absent column give the
    // default, and the row as kept follows the cursor.
    QVERIFY(cnx.OpenRecordSet(QStringLiteral("SELECT code_groupe, lib_groupe, ordre FROM "
                                             "GLB_GROUPE ORDER BY code_groupe"),
                              rs));
    // The Ou accessors return their fallback both for a NULL value and for a column that is not in
    // the result.
    QCOMPARE(rs->AsStringOu(QStringLiteral("ordre"), QStringLiteral("vide")),
             QStringLiteral("vide"));
    QCOMPARE(rs->AsIntegerOu(QStringLiteral("absente"), -7), -7);
    QCOMPARE(rs->AsStringOu(QStringLiteral("LIB_GROUPE")), QStringLiteral("Groupe 1"));
    QCOMPARE(rs->Ligne().value(QStringLiteral("lib_groupe")).toString(),
             QStringLiteral("Groupe 1"));
    rs->Next();
    // Taken after Next, so the raw row is the second one, "Groupe 2", with ordre present but null
    // in its hash.
    const TLigneBrute brute = rs->LigneBrute();
    QCOMPARE(brute.Hash().value(QStringLiteral("lib_groupe")).toString(),
             QStringLiteral("Groupe 2"));
    QVERIFY(brute.Hash().value(QStringLiteral("ordre")).isNull());
    QCOMPARE(rs->AsStringOu(QStringLiteral("lib_groupe")), QStringLiteral("Groupe 2"));
    QCOMPARE(rs->AsIntegerOu(QStringLiteral("code_groupe"), 0), 2);
    // Successful reads raise no dialog and report no error.
    QVERIFY(service.messages.isEmpty());
    QVERIFY(service.erreurs.isEmpty());
}

void TestConnexion::repriseApresEchec() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    insererGroupe(cnx, 1, QStringLiteral("Un"));
    std::unique_ptr<TCRecordSet> rs;

    // A lost connection: the first attempt fails, the reconnection lets the second succeed.
    cnx.base().close();
    // Closing the driver connection underneath the wrapper simulates a lost link. The first
    // attempt fails, the connection is reopened and the retry succeeds without any dialog.
    QVERIFY(cnx.OpenRecordSet(QStringLiteral("SELECT lib_groupe FROM GLB_GROUPE"), rs));
    QCOMPARE(rs->AsString(QStringLiteral("lib_groupe")), QStringLiteral("Un"));
    QVERIFY(service.messages.isEmpty());
    QVERIFY(cnx.EstConnecte());
    rs.reset();

    // Two failures: one message, and the two texts raised.
    const QString leve = messageLeve(
        [&] { cnx.OpenRecordSet(QStringLiteral("SELECT colonne_inconnue FROM GLB_GROUPE"), rs); });
    QVERIFY(!rs);
    QCOMPARE(service.messages.size(), 1);
    QCOMPARE(service.messages[0].texte,
             QStringLiteral("Erreur interne OpenRecordSet  : \r\n") + leve);
    QCOMPARE(service.messages[0].titre, TitreApplication());
    // The raised text is the same error twice, joined by CRLF. If each error is 10 characters
    // long, leve has 22, milieu is 11, characters 10 and 11 are the CRLF, left(10) is the first
    // copy and mid(12) the second.
    const int milieu = leve.size() / 2;
    QCOMPARE(leve.mid(milieu - 1, 2), QStringLiteral("\r\n"));
    QCOMPARE(leve.left(milieu - 1), leve.mid(milieu + 1));
    QVERIFY(leve.contains(QLatin1String("colonne_inconnue"), Qt::CaseInsensitive));

    // Inside a unit there is no reconnection: the unit fails at once.
    service.vider();
    // Inside a unit the closed link is not reopened: the read fails once, a single dialog appears
    // and the connection stays down. Rollback must still be called with the ticket to end the
    // unit.
    const int ticket = cnx.StartTransaction(QStringLiteral("test"));
    cnx.base().close();
    const QString dansUnite = messageLeve(
        [&] { cnx.OpenRecordSet(QStringLiteral("SELECT lib_groupe FROM GLB_GROUPE"), rs); });
    QVERIFY(!dansUnite.isEmpty());
    QCOMPARE(service.textes(),
             QStringList{QStringLiteral("Erreur interne OpenRecordSet  : \r\n") + dansUnite});
    QVERIFY(!cnx.EstConnecte());
    cnx.Rollback(ticket);
    QVERIFY(!cnx.DansTransaction());
}

// A text too long for its column, or that the database's character set cannot hold, fails and
// writes nothing, on every backend and on MySQL whatever the server's own sql_mode and the
// table's engine, also after a reconnection.
void TestConnexion::modeStrict() {
    TAVADMIN_BASE_TEST(base);
    TServiceMessagesScripte service;
    // The backend name "mariadb" marks the MySQL family. Firebird has no sql_mode, so only the
    // insert checks apply there.
    const bool mysql = base->backend() == QLatin1String("mariadb");
    QString modeGlobal;
    if (mysql) {
        QSqlQuery q(base->connexion().base());
        QVERIFY(q.exec(QStringLiteral("SELECT @@GLOBAL.sql_mode")) && q.next());
        modeGlobal = q.value(0).toString();
        // A lax server: only the program's own session settings protect the data. Sessions
        // opened by the program set their mode themselves, so others are not disturbed.
        QVERIFY(q.exec(QStringLiteral("SET GLOBAL sql_mode = ''")));
        // MyISAM keeps no transaction to undo a bad write, so only the session's strict mode can
        // refuse it.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE GLB_GROUPE ENGINE=MyISAM")));
    }
    // Restores the server's global sql_mode even when a QVERIFY returns early.
    auto remettre = qScopeGuard([&] {
        if (mysql)
            QSqlQuery(base->connexion().base())
                .exec(QStringLiteral("SET GLOBAL sql_mode = '%1'").arg(modeGlobal));
    });
    // A connection opened after the global change, so its session mode comes from what the program
    // sets on connecting.
    std::unique_ptr<TCConnexion> cnx = base->autreConnexion();
    QVERIFY(cnx && cnx->EstConnecte());
    for (int tour = 0; tour < 2; ++tour) {
        if (mysql)
            QCOMPARE(cnx->lookupInt(QStringLiteral("FIND_IN_SET('STRICT_ALL_TABLES', "
                                                   "@@SESSION.sql_mode) > 0"),
                                    QStringLiteral("DUAL"), QStringLiteral("1 = 1")),
                     1);
        // 256 characters is longer than the column; the Greek text is the one the character set
        // cannot hold. The round number keeps the labels of the two rounds apart.
        const QStringList textes = {QString(256, QLatin1Char('x')),
                                    QStringLiteral("Ωμέγα ") + QString::number(tour)};
        for (const QString& texte : textes)
            QVERIFY2(!messageLeve([&] { insererGroupe(*cnx, 10 + tour, texte); }).isEmpty(),
                     qPrintable(texte.left(20)));
        // Both inserts raised and the table is still empty: nothing was written, not even
        // truncated or converted text.
        QCOMPARE(cnx->lookupInt(QStringLiteral("count(*)"), QStringLiteral("GLB_GROUPE"),
                                QStringLiteral("1 = 1")),
                 0);
        // The next statement reconnects.
        cnx->base().close();
        std::unique_ptr<TCRecordSet> rs;
        // The result is ignored; the statement is there only to make the connection reopen before
        // the next round.
        cnx->OpenRecordSet(QStringLiteral("SELECT count(*) AS n FROM GLB_GROUPE"), rs);
        QVERIFY(cnx->EstConnecte());
    }
    QVERIFY(service.messages.isEmpty());
    QVERIFY(service.erreurs.isEmpty());
}

void TestConnexion::tablesHorsInnoDB() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    // A fresh base has every table in InnoDB; on Firebird the list is empty as well.
    QCOMPARE(Schema::TablesHorsInnoDB(cnx), QStringList());
    if (base->backend() == QLatin1String("mariadb")) {
        cnx.Execute(QStringLiteral("ALTER TABLE GLB_GROUPE ENGINE=MyISAM"), false);
        cnx.Execute(QStringLiteral("ALTER TABLE CON_CONSULTATION ENGINE=MyISAM"), false);
        // Tables are sorted by name and carry their engine in parentheses.
        QCOMPARE(Schema::TablesHorsInnoDB(cnx),
                 (QStringList{"CON_CONSULTATION (MyISAM)", "GLB_GROUPE (MyISAM)"}));
    }
    bool connecte = false;
    // RapportBase sets connecte and returns report lines. When tables fall outside InnoDB it
    // writes a count line followed by one line per table; otherwise there is no such line and
    // indexOf gives -1.
    const QStringList rapport = RapportBase(cnx, connecte);
    QVERIFY(connecte);
    const int i = rapport.indexOf(QRegularExpression(QStringLiteral("^Tables hors InnoDB.*")));
    if (base->backend() == QLatin1String("mariadb"))
        QCOMPARE(rapport.mid(i, 3), (QStringList{"Tables hors InnoDB : 2",
                                                 "Table hors InnoDB : CON_CONSULTATION (MyISAM)",
                                                 "Table hors InnoDB : GLB_GROUPE (MyISAM)"}));
    else
        QCOMPARE(i, -1);
    QVERIFY(service.messages.isEmpty());
}

// The warning names at most ten tables, joined by ", ". With eleven it lists the first ten and
// ends with "… (11 tables en tout)". An empty list gives an empty string, meaning no warning.
void TestConnexion::avertissementHorsInnoDB_data() {
    QTest::addColumn<int>("nombre");
    QTest::addColumn<QString>("liste");
    QTest::newRow("aucune") << 0 << QString();
    QTest::newRow("une") << 1 << "T01 (MyISAM)";
    QTest::newRow("dix") << 10
                         << "T01 (MyISAM), T02 (MyISAM), T03 (MyISAM), T04 (MyISAM), T05 (MyISAM), "
                            "T06 (MyISAM), T07 (MyISAM), T08 (MyISAM), T09 (MyISAM), T10 (MyISAM)";
    QTest::newRow("onze")
        << 11
        << "T01 (MyISAM), T02 (MyISAM), T03 (MyISAM), T04 (MyISAM), T05 (MyISAM), "
           "T06 (MyISAM), T07 (MyISAM), T08 (MyISAM), T09 (MyISAM), T10 (MyISAM), "
           "… (11 tables en tout)";
}

void TestConnexion::avertissementHorsInnoDB() {
    QFETCH(int, nombre);
    QFETCH(QString, liste);
    QStringList tables;
    for (int i = 1; i <= nombre; ++i)
        tables << QStringLiteral("T%1 (MyISAM)").arg(i, 2, 10, QLatin1Char('0'));
    const QString attendu =
        nombre == 0
            ? QString()
            : QStringLiteral("Des tables de la base de données ne sont pas en InnoDB : ") + liste +
                  QStringLiteral(".\r\nSur ces tables, une modification qui échoue n'est pas "
                                 "annulée : ce qu'elle avait déjà écrit reste dans la base et peut "
                                 "être écrit une seconde fois.\r\nFaites convertir ces tables en "
                                 "InnoDB (ALTER TABLE … ENGINE=InnoDB) avant de modifier le "
                                 "paramétrage.");
    QCOMPARE(Schema::AvertissementHorsInnoDB(tables), attendu);
}

// Once the end of the run is requested (a signal closed the connection), nothing reopens it.
void TestConnexion::pasDeReconnexionEnFin() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    // Sets the stop flag that the connection checks before reopening.
    Application::demanderArret();
    // Discards meta-call events queued on the application and clears the stop flag, so later tests
    // are not affected.
    auto remettre = qScopeGuard([] {
        QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
        Application::reinitialiserArret();
    });
    cnx.Deconnecter();
    std::unique_ptr<TCRecordSet> rs;
    // With the stop requested, a read on the closed connection raises instead of reconnecting.
    QVERIFY(!messageLeve([&] {
                 cnx.OpenRecordSet(QStringLiteral("SELECT lib_groupe FROM GLB_GROUPE"), rs);
             }).isEmpty());
    QVERIFY(!cnx.EstConnecte());
    // Writes raise in the same way and leave the connection closed.
    QVERIFY(!messageLeve([&] { insererGroupe(cnx, 1, QStringLiteral("après la fin")); }).isEmpty());
    QVERIFY(!cnx.EstConnecte());
    Application::reinitialiserArret();
    QVERIFY(cnx.Connecter(false));
    // Once the flag is cleared Connecter works again, and the count shows the refused insert never
    // reached the base.
    QCOMPARE(compterGroupes(cnx, QStringLiteral("après la fin")), 0);
}

// The SQL-wait cursor shows from the first failure to the end of the retry; the cursor found
// comes back in every case.
void TestConnexion::curseurSql() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    insererGroupe(cnx, 1, QStringLiteral("Un"));
    TCurseurTrace curseur;
    cnx.DefinirCurseurEcran(&curseur);
    auto remettre = qScopeGuard([&] { cnx.DefinirCurseurEcran(nullptr); });
    const QString bon = QStringLiteral("SELECT lib_groupe FROM GLB_GROUPE");
    const QString mauvais = QStringLiteral("SELECT colonne_inconnue FROM GLB_GROUPE");
    // Without a retry the cursor is only read and put back. With a retry the wait cursor is shown
    // once in between, however many attempts fail.
    const QStringList sansReprise = {"lire", "definir 3"};
    const QStringList avecReprise = {"lire", "attente", "definir 3"};
    struct Cas {
        const char* nom;
        std::function<void()> preparer;
        QString sql;
        QStringList trace;
    };
    int ticket = 0;
    // An empty result is not a failure, so no retry. A closed link fails once and then succeeds.
    // An unknown column fails twice. Inside a unit nothing is retried, so the wait cursor never
    // shows.
    const QList<Cas> cas = {
        {"réussite", [] {}, bon, sansReprise},
        {"aucune ligne", [] {}, bon + QStringLiteral(" WHERE code_groupe = 0"), sansReprise},
        {"échec puis réussite", [&] { cnx.base().close(); }, bon, avecReprise},
        {"deux échecs", [] {}, mauvais, avecReprise},
        {"échec dans une unité", [&] { ticket = cnx.StartTransaction(); }, mauvais, sansReprise},
    };
    for (const Cas& c : cas) {
        curseur.trace.clear();
        c.preparer();
        std::unique_ptr<TCRecordSet> rs;
        messageLeve([&] { cnx.OpenRecordSet(c.sql, rs); });
        // Only the last case opens a unit; ticket is captured by reference, so it holds that
        // unit's number here.
        if (cnx.DansTransaction())
            cnx.Rollback(ticket);
        QVERIFY2(curseur.trace == c.trace, c.nom);
        // The cursor is back at 3 in every case, including after the wait cursor set it to 99.
        QCOMPARE(curseur.courant, 3);
    }
}

void TestConnexion::openRecordSetWhere() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    // The label holds an apostrophe and SQL text. The value is bound, so it matches only row 7 and
    // not every row.
    const QString libelle = QStringLiteral("l'eau' OR 1=1 --");
    insererGroupe(cnx, 7, libelle);
    insererGroupe(cnx, 8, QStringLiteral("autre"));
    std::unique_ptr<TCRecordSet> rs;
    QVERIFY(cnx.OpenRecordSetWhere(QStringLiteral("GLB_GROUPE"), QStringLiteral("lib_groupe"),
                                   libelle, rs));
    QCOMPARE(rs->AsInteger(QStringLiteral("code_groupe")), 7);
    rs->Next();
    QVERIFY(rs->Eof());
    // A value shaped to widen the filter matches no row, so the call returns false.
    QVERIFY(!cnx.OpenRecordSetWhere(QStringLiteral("GLB_GROUPE"), QStringLiteral("lib_groupe"),
                                    QStringLiteral("x' OR '1'='1"), rs));

    // Table and column names are checked against the base before any SQL is built. An unknown name
    // raises a message that quotes the input exactly, so text added to a name is never run.
    QCOMPARE(messageLeve([&] {
                 cnx.OpenRecordSetWhere(QStringLiteral("GLB_INCONNUE"), QStringLiteral("code"), 1,
                                        rs);
             }),
             QStringLiteral("La table « GLB_INCONNUE » n'existe pas dans la base de données."));
    QCOMPARE(messageLeve([&] {
                 cnx.OpenRecordSetWhere(QStringLiteral("GLB_GROUPE"),
                                        QStringLiteral("code_groupe = 7 OR code_groupe"), 8, rs);
             }),
             QStringLiteral("La colonne « code_groupe = 7 OR code_groupe » n'existe pas dans la "
                            "table « GLB_GROUPE »."));
    QCOMPARE(messageLeve([&] {
                 cnx.OpenRecordSetWhere(QStringLiteral("GLB_GROUPE; DROP TABLE GLB_GROUPE"),
                                        QStringLiteral("code_groupe"), 8, rs);
             }),
             QStringLiteral("La table « GLB_GROUPE; DROP TABLE GLB_GROUPE » n'existe pas dans la "
                            "base de données."));
    // None of the raising calls leaves a record set behind, and the table is still there.
    QVERIFY(!rs);
    QVERIFY(service.messages.isEmpty());
    QVERIFY(cnx.TableExist(QStringLiteral("GLB_GROUPE")));
}

void TestConnexion::lookups() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    insererGroupe(cnx, 5, QStringLiteral("Cinq"));
    // When no row matches, lookupInt returns 0.
    QCOMPARE(cnx.lookupInt(QStringLiteral("code_groupe"), QStringLiteral("GLB_GROUPE"),
                           QStringLiteral("code_groupe = 999")),
             0);
    QCOMPARE(cnx.lookupInt(QStringLiteral("code_groupe"), QStringLiteral("GLB_GROUPE"),
                           QStringLiteral("lib_groupe = :l"),
                           {{QStringLiteral("l"), QStringLiteral("Cinq")}}),
             5);
    QString valeur = QStringLiteral("ancienne");
    cnx.lookupString(QStringLiteral("lib_groupe"), QStringLiteral("GLB_GROUPE"),
                     QStringLiteral("code_groupe = :c"), valeur, {{QStringLiteral("c"), 5}});
    QCOMPARE(valeur, QStringLiteral("Cinq"));
    // With no match lookupString clears the output, so the old value does not survive.
    cnx.lookupString(QStringLiteral("lib_groupe"), QStringLiteral("GLB_GROUPE"),
                     QStringLiteral("code_groupe = 6"), valeur);
    QCOMPARE(valeur, QString());
    QVERIFY(service.messages.isEmpty());
    QVERIFY(service.erreurs.isEmpty());

    // Errors are reported and never reach the caller.
    QCOMPARE(cnx.lookupInt(QStringLiteral("inconnue"), QStringLiteral("GLB_GROUPE"),
                           QStringLiteral("1 = 1")),
             0);
    valeur = QStringLiteral("ancienne");
    cnx.lookupString(QStringLiteral("inconnue"), QStringLiteral("GLB_GROUPE"),
                     QStringLiteral("1 = 1"), valeur);
    QCOMPARE(valeur, QString());
    QCOMPARE(service.erreurs.size(), 2);
    QCOMPARE(service.erreurs[0].emplacement, QStringLiteral("TCConnexion.lookupInt"));
    QCOMPARE(service.erreurs[1].emplacement, QStringLiteral("TCConnexion.lookupString"));
    QCOMPARE(service.messages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QVERIFY(!service.erreurs[i].critique);
        // The details are the dialog text without the OpenRecordSet prefix. The reported text is
        // built by TexteErreurApp from the execution message, those details and the place.
        const QString details = service.messages[i].texte.mid(
            QStringLiteral("Erreur interne OpenRecordSet  : \r\n").size());
        QCOMPARE(service.erreurs[i].texte,
                 TexteErreurApp(nullptr,
                                QStringLiteral("Erreur d'execution de la requête.\r\nDétails : ") +
                                    details,
                                service.erreurs[i].emplacement));
    }
}

void TestConnexion::metadonnees() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    // Table names match whatever their case.
    QVERIFY(cnx.TableExist(QStringLiteral("glb_groupe")));
    QVERIFY(!cnx.TableExist(QStringLiteral("TAB_CREEE")));
    cnx.Execute(QStringLiteral("CREATE TABLE TAB_CREEE (code_creee INTEGER NOT NULL PRIMARY KEY, "
                               "nom VARCHAR(20))"),
                false);
    QVERIFY(cnx.TableExist(QStringLiteral("TAB_CREEE")));
    QVERIFY(cnx.TableExist(QStringLiteral("Tab_Creee")));
    // Views and the server's own tables are not the practice's tables.
    cnx.Execute(QStringLiteral("CREATE VIEW VUE_CREEE AS SELECT code_creee FROM TAB_CREEE"), false);
    // Views, the Firebird system table RDB$RELATIONS and a table named TABLES are not counted.
    QVERIFY(!cnx.TableExist(QStringLiteral("VUE_CREEE")));
    QVERIFY(!cnx.TableExist(QStringLiteral("RDB$RELATIONS")));
    QVERIFY(!cnx.TableExist(QStringLiteral("TABLES")));
    QString cle;
    // The key column comes back as declared; for an unknown table the output is emptied.
    cnx.GetPrimaryKey(QStringLiteral("tab_creee"), cle);
    QCOMPARE(cle, QStringLiteral("code_creee"));
    cnx.GetPrimaryKey(QStringLiteral("GLB_GROUPE"), cle);
    QCOMPARE(cle, QStringLiteral("code_groupe"));
    cnx.GetPrimaryKey(QStringLiteral("TABLE_ABSENTE"), cle);
    QCOMPARE(cle, QString());
    QStringList noms{QStringLiteral("déjà là")};
    // GetTableNames appends to the list it is given. The size is the schema's tables plus the
    // created table plus the entry already there, so +2; the view is not listed and no name is
    // empty.
    cnx.GetTableNames(noms);
    QCOMPARE(noms.first(), QStringLiteral("déjà là"));
    QVERIFY(noms.contains(QStringLiteral("TAB_CREEE"), Qt::CaseInsensitive));
    QCOMPARE(noms.size(), Schema::TablesDuSchema().size() + 2);
    QVERIFY(!noms.contains(QString()));

    cnx.Deconnecter();
    // Without a connection both calls raise "Pas de connexion en cours" followed by a Func line
    // naming the method.
    const QString table = messageLeve([&] { cnx.TableExist(QStringLiteral("GLB_GROUPE")); });
    QVERIFY2(table.startsWith(
                 QStringLiteral("Pas de connexion en cours\r\nFunc: TCConnexion.TableExist")),
             qPrintable(table));
    const QString liste = messageLeve([&] { cnx.GetTableNames(noms); });
    QVERIFY2(liste.startsWith(
                 QStringLiteral("Pas de connexion en cours\r\nFunc: TCConnexion.GetTableNames")),
             qPrintable(liste));
}

void TestConnexion::generateurs() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    if (!base->firebird()) {
        // Nothing is sent to the server: it works without a connection.
        cnx.Deconnecter();
        // Off Firebird nothing is sent to the server: Get and Fix return -1 and Exist is false.
        QCOMPARE(cnx.GenerateurGet(QStringLiteral("GGLB_GROUPE"), 1), -1);
        QCOMPARE(cnx.GenerateurFix(QStringLiteral("GGLB_GROUPE"), 5), -1);
        QVERIFY(!cnx.GenerateurExist(QStringLiteral("GGLB_GROUPE")));
        return;
    }
    QVERIFY(cnx.GenerateurExist(QStringLiteral("gglb_groupe")));
    QVERIFY(!cnx.GenerateurExist(QStringLiteral("GINCONNU")));
    const int premier = cnx.GenerateurGet(QStringLiteral("GGLB_GROUPE"), 1);
    // Each Get adds its step and returns the new value. Fix sets 500 and returns it, a step of 0
    // reads 500 unchanged, and a step of 10 gives 510.
    QCOMPARE(cnx.GenerateurGet(QStringLiteral("GGLB_GROUPE"), 1), premier + 1);
    QCOMPARE(cnx.GenerateurFix(QStringLiteral("GGLB_GROUPE"), 500), 500);
    QCOMPARE(cnx.GenerateurGet(QStringLiteral("GGLB_GROUPE"), 0), 500);
    QCOMPARE(cnx.GenerateurGet(QStringLiteral("GGLB_GROUPE"), 10), 510);

    // An unknown generator raises a message starting with the generator name and containing the
    // Func line.
    const QString inconnu = messageLeve([&] { cnx.GenerateurGet(QStringLiteral("GINCONNU"), 1); });
    QVERIFY2(inconnu.startsWith(
                 QStringLiteral("Erreur 0 lors de la demande de générateur : GINCONNU\r\n")),
             qPrintable(inconnu));
    QVERIFY(inconnu.contains(QLatin1String("Func: TCConnexion.GenerateurGet")));
    // A name carrying "; DROP" is reported like any other unknown name.
    const QString nomFaux = messageLeve([&] { cnx.GenerateurGet(QStringLiteral("G; DROP"), 1); });
    QVERIFY(nomFaux.startsWith(
        QStringLiteral("Erreur 0 lors de la demande de générateur : G; DROP\r\n")));
    const QString fix = messageLeve([&] { cnx.GenerateurFix(QStringLiteral("GINCONNU"), 3); });
    // GenerateurFix raises with its own prefix and Func line.
    QVERIFY2(fix.startsWith(QStringLiteral("Erreur dans GenerateurFix. ")), qPrintable(fix));
    QVERIFY(fix.contains(QLatin1String("Func: TCConnexion.GenerateurFix")));
}

// The second statement fails: nothing of the unit stays, seen from another connection too.
void TestConnexion::uniteAtomique() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    QString erreur;
    const int ticket = cnx.StartTransaction(QStringLiteral("test"));
    // The first bracket opened on a connection gets ticket 1.
    QCOMPARE(ticket, 1);
    try {
        insererGroupe(cnx, 1, QStringLiteral("premier"));
        // The duplicate key raises, the handler rolls the unit back with the same ticket, and the
        // first insert goes with it.
        insererGroupe(cnx, 1, QStringLiteral("doublon de clé"));
        cnx.Commit(ticket);
    } catch (const EErreur& e) {
        erreur = e.message();
        cnx.Rollback(ticket);
    }
    QVERIFY(!erreur.isEmpty());
    QVERIFY(!cnx.DansTransaction());
    QCOMPARE(compterGroupes(cnx, QStringLiteral("premier")), 0);
    auto autre = base->autreConnexion();
    // A second session sees no row either, so the rollback reached the server.
    QCOMPARE(compterGroupes(*autre, QStringLiteral("premier")), 0);

    // Outside a bracket every statement commits by itself.
    insererGroupe(cnx, 2, QStringLiteral("seul"));
    // Outside a bracket the insert commits at once and the other session sees it immediately.
    QCOMPARE(compterGroupes(*autre, QStringLiteral("seul")), 1);
    // A bracket that commits: visible from the other connection only after Commit.
    const int t2 = cnx.StartTransaction(QStringLiteral("test"));
    insererGroupe(cnx, 3, QStringLiteral("validé"));
    cnx.Commit(t2);
    QCOMPARE(compterGroupes(*autre, QStringLiteral("validé")), 1);
}

void TestConnexion::crochetsImbriques() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    // Inner brackets join the outer one, which alone commits.
    const int externe = cnx.StartTransaction(QStringLiteral("externe"));
    const int interne = cnx.StartTransaction(QStringLiteral("interne"));
    // Each StartTransaction gives a ticket of its own, even when it joins an open unit.
    QVERIFY(interne != externe);
    insererGroupe(cnx, 1, QStringLiteral("imbriqué"));
    // Committing the inner bracket commits nothing: the unit stays open until the outer Commit.
    cnx.Commit(interne);
    QVERIFY(cnx.DansTransaction());
    cnx.Commit(externe);
    QVERIFY(!cnx.DansTransaction());
    QCOMPARE(compterGroupes(cnx, QStringLiteral("imbriqué")), 1);

    // An inner rollback: the outer commit rolls back and raises.
    const int e2 = cnx.StartTransaction(QStringLiteral("externe"));
    insererGroupe(cnx, 2, QStringLiteral("annulé"));
    const int i2 = cnx.StartTransaction(QStringLiteral("interne"));
    cnx.Rollback(i2);
    QVERIFY(cnx.DansTransaction());
    insererGroupe(cnx, 3, QStringLiteral("annulé"));
    // The inner rollback only marks the unit, so the insert that follows still runs. The outer
    // Commit then rolls everything back, closes the unit and raises kAnnulee.
    QCOMPARE(messageLeve([&] { cnx.Commit(e2); }), kAnnulee);
    QVERIFY(!cnx.DansTransaction());
    cnx.Rollback(e2); // the caller's error path: the bracket is already closed
    QCOMPARE(compterGroupes(cnx, QStringLiteral("annulé")), 0);
    // The earlier committed unit is not affected.
    QCOMPARE(compterGroupes(cnx, QStringLiteral("imbriqué")), 1);

    // Execute in its own bracket inside a unit joins it.
    const int e3 = cnx.StartTransaction(QStringLiteral("externe"));
    // With true, Execute opens its own bracket; inside a unit it joins it, so the outer Rollback
    // removes the row.
    cnx.Execute(
        QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe) VALUES (4, 'joint')"),
        true);
    cnx.Rollback(e3);
    QCOMPARE(compterGroupes(cnx, QStringLiteral("joint")), 0);
}

void TestConnexion::retourArriere() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    QStringList faits;
    // Registered outside any unit, this callback never runs: it is absent from every later check.
    cnx.AuRetourArriere([&] { faits << QStringLiteral("hors unité"); });

    int t = cnx.StartTransaction(QStringLiteral("validée"));
    cnx.AuRetourArriere([&] { faits << QStringLiteral("validée"); });
    // Commit discards the unit's callbacks without running them.
    cnx.Commit(t);
    QCOMPARE(faits, QStringList());

    int code = 42;
    t = cnx.StartTransaction(QStringLiteral("annulée"));
    cnx.AuRetourArriere([&] { faits << QStringLiteral("premier"); });
    const int interne = cnx.StartTransaction(QStringLiteral("interne"));
    cnx.AuRetourArriere([&] {
        faits << QStringLiteral("second");
        code = 0;
    });
    // A callback that raises is ignored and does not stop the others.
    cnx.AuRetourArriere([] { throw EErreur(QStringLiteral("ignorée")); });
    // The inner commit keeps its callbacks for the outer unit.
    cnx.Commit(interne);
    QCOMPARE(faits, QStringList());
    cnx.Rollback(t);
    // The outer Rollback runs the callbacks in reverse order of registration: the one that raises,
    // then "second", then "premier".
    QCOMPARE(faits, (QStringList{QStringLiteral("second"), QStringLiteral("premier")}));
    QCOMPARE(code, 0);

    // The outer commit of a unit marked for rollback runs them too.
    faits.clear();
    t = cnx.StartTransaction(QStringLiteral("marquée"));
    cnx.AuRetourArriere([&] { faits << QStringLiteral("marquée"); });
    cnx.Rollback(cnx.StartTransaction(QStringLiteral("interne")));
    // A unit marked by an inner rollback runs its callbacks when the outer Commit rolls it back
    // and raises.
    QCOMPARE(messageLeve([&] { cnx.Commit(t); }), kAnnulee);
    QCOMPARE(faits, QStringList{QStringLiteral("marquée")});

    // Disconnected in the middle of a unit: its rows are lost, and its keys go back as well.
    faits.clear();
    code = 42;
    t = cnx.StartTransaction(QStringLiteral("coupée"));
    cnx.Execute(QStringLiteral("INSERT INTO GLB_GROUPE (code_groupe, lib_groupe) VALUES (77, "
                               "'coupée')"),
                false);
    cnx.AuRetourArriere([&] { code = 0; });
    // Deconnecter inside a unit runs its callbacks and ends the unit, so code is 0 at once. The
    // uncommitted row is lost, as the count after reconnecting shows.
    cnx.Deconnecter();
    QCOMPARE(code, 0);
    QVERIFY(!cnx.DansTransaction());
    QVERIFY(cnx.Connecter(false));
    QCOMPARE(compterGroupes(cnx, QStringLiteral("coupée")), 0);
}

void TestConnexion::executeErreurs() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    TServiceMessagesScripte service;
    // A DDL failure (on Firebird reported by the automatic commit) is raised.
    QVERIFY(!messageLeve([&] {
                 // Creating a table that already exists, or dropping one that does not, raises to
                 // the caller.
                 cnx.Execute(QStringLiteral("CREATE TABLE GLB_GROUPE (autre INTEGER)"), false);
             }).isEmpty());
    QVERIFY(!messageLeve([&] {
                 cnx.Execute(QStringLiteral("DROP TABLE TABLE_ABSENTE"), false);
             }).isEmpty());
    // A bracketed Execute that fails rolls back and passes the error on.
    QVERIFY(!messageLeve([&] {
                 // A bracketed Execute that fails rolls back its bracket and raises, leaving no
                 // unit open.
                 cnx.Execute(QStringLiteral("INSERT INTO GLB_GROUPE (x) VALUES (1)"), true);
             }).isEmpty());
    QVERIFY(!cnx.DansTransaction());
    cnx.Execute(QStringLiteral("UPDATE GLB_GROUPE SET ordre = :o WHERE code_groupe = :c"), true,
                {{QStringLiteral("o"), 3}, {QStringLiteral("c"), 1}});
    // An update that matches no row succeeds and reports 0 affected rows.
    QCOMPARE(cnx.LignesAffectees(), 0);
    // Execute raises rather than showing a dialog, so no message was recorded.
    QVERIFY(service.messages.isEmpty());
}

void TestConnexion::likeParametre() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    // The column name is written with backquotes on MySQL only, the same way in the insert and in
    // the LIKE column below.
    cnx.Execute(QStringLiteral("INSERT INTO OPT_RACCOURCI (code_raccourci, libelle, ") +
                    (base->firebird() ? QStringLiteral("groups") : QStringLiteral("`groups`")) +
                    QStringLiteral(") VALUES (1, 'r', :g)"),
                false, {{QStringLiteral("g"), QStringLiteral("Médecins;Secrétariat")}});
    const QString colonne =
        base->firebird() ? QStringLiteral("groups") : QStringLiteral("`groups`");
    const QString sql = QStringLiteral("SELECT code_raccourci FROM OPT_RACCOURCI WHERE ") +
                        cnx.LikeExprParam(colonne, QStringLiteral("motif"));
    std::unique_ptr<TCRecordSet> rs;
    // The pattern in capitals with É matches "Médecins", so the comparison ignores case for
    // accented letters too. A leading % alone matches the end of the text, and a pattern with no
    // match makes OpenRecordSet return false.
    QVERIFY(
        cnx.OpenRecordSet(sql, rs, 0, {{QStringLiteral("motif"), QStringLiteral("%MÉDECINS%")}}));
    QCOMPARE(rs->AsInteger(QStringLiteral("code_raccourci")), 1);
    QVERIFY(
        cnx.OpenRecordSet(sql, rs, 0, {{QStringLiteral("motif"), QStringLiteral("%secrétariat")}}));
    QVERIFY(
        !cnx.OpenRecordSet(sql, rs, 0, {{QStringLiteral("motif"), QStringLiteral("%compta%")}}));
}

void TestConnexion::schemaComplet() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    // The schema lists 66 tables, and a fresh base has all of them.
    QCOMPARE(Schema::TablesDuSchema().size(), 66);
    QCOMPARE(Schema::TablesManquantes(cnx), QStringList());
    cnx.Execute(QStringLiteral("DROP TABLE WRK_JOURNAL"), false);
    // Dropping one table makes it the only name reported missing.
    QCOMPARE(Schema::TablesManquantes(cnx), QStringList{QStringLiteral("WRK_JOURNAL")});
    // Logs the time taken to build the template and the last base for this backend, as information
    // only.
    qInfo("%s : modèle %.2f s, base %.2f s", qPrintable(base->backend()),
          BasesTest::dureeModele(base->backend()), BasesTest::dureeDerniereBase(base->backend()));
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp.
QTEST_GUILESS_MAIN(TestConnexion)
#include "tst_connexion.moc"
