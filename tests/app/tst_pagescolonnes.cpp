// Every page of the navigation table, on every backend: each control a user can change is set to
// a new value it can hold, "&Appliquer" is pressed, the page is opened again, and every control
// shows the value set; for the pages listed in reglesPages() the database holds each value in the
// column where it belongs, read back with its own SELECT.
//
// A field saved into another field's column, or not saved at all, shows once every control holds
// a value of its own: texts and numbers get a value no other control of the page gets, and check
// boxes follow, round after round, the bits of their rank, so that any two boxes differ in at
// least one round. A move (up or down buttons) alone must enable "&Appliquer" and be kept.

#include "app/Main.h"
#include "app/Navigation.h"
#include "core/CConnexion.h"
#include "core/Historique.h"
#include "core/Messages.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/OngletsTest.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/Liaisons.h"
#include "ui/OptGenericForm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBox>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

// The practice the pages are checked on, loaded in this one place: the demo practice with what
// years of use by the other program leave behind.
bool ChargerCabinet(TCConnexion& connexion) {
    return ChargerCabinetAncien(connexion);
}

// ---- Reading the database ---------------------------------------------------------------------

// The first column of the first row of a bound SELECT, as text; "<aucune ligne>" when it returns
// none and "<nul>" for NULL.
QString lireValeur(TCConnexion& cnx, const QString& sql, const TParametres& parametres) {
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx.OpenRecordSet(sql, rs, 0, parametres))
        return QStringLiteral("<erreur>");
    if (rs->Eof())
        return QStringLiteral("<aucune ligne>");
    const QVariant v = rs->requete().value(0);
    if (v.isNull())
        return QStringLiteral("<nul>");
    return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

// ---- The history of each apply ---------------------------------------------------------------

// A stored value as the history writes it; "<nul>" for NULL.
QString texteHistorique(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return QStringLiteral("<nul>");
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

// Two texts of the same value: CHAR columns come back padded, decimals with their scale.
bool memeTexte(const QString& a, const QString& b) {
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA), db = b.toDouble(&okB);
    if (okA && okB)
        return da == db;
    const auto sansFin = [](QString t) {
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        return t;
    };
    return sansFin(a) == sansFin(b);
}

// Every row of a table, by key text: lower-case column -> value as text.
using TInstantane = QHash<QString, QHash<QString, QString>>;

TInstantane instantane(TCConnexion& cnx, const QString& table) {
    TInstantane lignes;
    const QSqlIndex cle = cnx.base().primaryIndex(table);
    if (cle.count() != 1)
        return lignes;
    const QString nomCle = cle.fieldName(0).toLower();
    QSqlQuery q(cnx.base());
    if (!q.exec(QStringLiteral("SELECT * FROM ") + table))
        return lignes;
    while (q.next()) {
        QHash<QString, QString> ligne;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            ligne.insert(r.fieldName(i).toLower(), texteHistorique(q.value(i)));
        lignes.insert(ligne.value(nomCle), ligne);
    }
    return lignes;
}

struct TLigneHistorique {
    QString ecran, operation, table, cle;
    QList<TValeurHistorique> valeurs;
};

QList<TLigneHistorique> historiqueDepuis(TCConnexion& cnx, int depuis) {
    QList<TLigneHistorique> lignes;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx.OpenRecordSet(QStringLiteral("SELECT ecran, operation, nom_table, cle, valeurs FROM "
                                          "TAV_HISTORIQUE WHERE code_historique > :d ORDER BY "
                                          "code_historique"),
                           rs, 0, {{QStringLiteral("d"), depuis}}))
        return lignes;
    for (; !rs->Eof(); rs->Next())
        lignes.append({rs->AsStringOu(QStringLiteral("ecran")).trimmed(),
                       rs->AsString(QStringLiteral("operation")).trimmed(),
                       rs->AsString(QStringLiteral("nom_table")).trimmed(),
                       rs->AsStringOu(QStringLiteral("cle")).trimmed(),
                       THistorique::ValeursDepuisTexte(rs->AsStringOu(QStringLiteral("valeurs")))});
    return lignes;
}

int dernierHistorique(TCConnexion& cnx) {
    return cnx.lookupInt(QStringLiteral("max(code_historique)"), QStringLiteral("TAV_HISTORIQUE"),
                         QStringLiteral("1 = 1"));
}

// What the history says of one row over an apply: added in it, deleted, and for each column
// its first before and last after.
struct TSuiviLigne {
    bool ajoutee = false;
    bool supprimee = false;
    QSet<QString> secretes;
    QHash<QString, QPair<QString, QString>> colonnes;
};

// The history of one apply against the tables as they were before it and are after it: each
// change under the page's caption; each column's last after as stored; its first before as it
// was stored (tables read before); and of those tables, every column whose stored value changed
// recorded, and none recorded that kept its value.
QStringList ecartsHistorique(TCConnexion& cnx, const QList<TLigneHistorique>& lignes,
                             const QHash<QString, TInstantane>& avant, const QString& ecran) {
    QStringList ecarts;
    QHash<QString, TSuiviLigne> suivis; // "TABLE/cle"
    for (const TLigneHistorique& l : lignes) {
        const QString nom = l.table + QLatin1Char('/') + l.cle;
        if (l.ecran != ecran)
            ecarts << nom + QStringLiteral(" : écran « ") + l.ecran + QStringLiteral(" »");
        if (l.operation == QLatin1String("R"))
            continue;
        TSuiviLigne& suivi = suivis[nom];
        if (l.operation == QLatin1String("S")) {
            suivi.supprimee = true;
            continue;
        }
        if (l.operation == QLatin1String("A") && suivi.colonnes.isEmpty())
            suivi.ajoutee = true;
        suivi.supprimee = false;
        for (const TValeurHistorique& v : l.valeurs) {
            if (v.secret) {
                suivi.secretes.insert(v.colonne);
                continue;
            }
            const QString apres = texteHistorique(v.apres);
            if (suivi.colonnes.contains(v.colonne))
                suivi.colonnes[v.colonne].second = apres;
            else
                suivi.colonnes.insert(v.colonne, {texteHistorique(v.avant), apres});
        }
    }
    QHash<QString, TInstantane> apres;
    const auto lire = [&](const QString& table) -> const TInstantane& {
        if (!apres.contains(table))
            apres.insert(table, instantane(cnx, table));
        return apres[table];
    };
    for (auto it = suivis.cbegin(); it != suivis.cend(); ++it) {
        const QString table = it.key().section(QLatin1Char('/'), 0, 0);
        const QString cle = it.key().section(QLatin1Char('/'), 1);
        const TInstantane& stockees = lire(table);
        if (it->supprimee) {
            if (stockees.contains(cle))
                ecarts << it.key() + QStringLiteral(" : supprimée mais présente");
            continue;
        }
        for (auto c = it->colonnes.cbegin(); c != it->colonnes.cend(); ++c) {
            const QString nom = it.key() + QLatin1Char('.') + c.key();
            if (stockees.contains(cle) && !memeTexte(stockees[cle].value(c.key()), c->second))
                ecarts << nom + QStringLiteral(" : après « ") + c->second +
                              QStringLiteral(" », stockée « ") + stockees[cle].value(c.key()) +
                              QStringLiteral(" »");
            if (!it->ajoutee && avant.contains(table) && avant[table].contains(cle) &&
                !memeTexte(avant[table][cle].value(c.key()), c->first))
                ecarts << nom + QStringLiteral(" : avant « ") + c->first +
                              QStringLiteral(" », stockée avant « ") +
                              avant[table][cle].value(c.key()) + QStringLiteral(" »");
        }
    }
    for (auto t = avant.cbegin(); t != avant.cend(); ++t) {
        const TInstantane& maintenant = lire(t.key());
        for (auto l = t->cbegin(); l != t->cend(); ++l) {
            if (!maintenant.contains(l.key()))
                continue;
            const QString nom = t.key() + QLatin1Char('/') + l.key();
            const TSuiviLigne suivi = suivis.value(nom);
            for (auto c = l->cbegin(); c != l->cend(); ++c) {
                const bool change = !memeTexte(c.value(), maintenant[l.key()].value(c.key()));
                const bool note = suivi.colonnes.contains(c.key());
                if (change && !note && !suivi.secretes.contains(c.key()))
                    ecarts << nom + QLatin1Char('.') + c.key() +
                                  QStringLiteral(" : changée sans historique (« ") + c.value() +
                                  QStringLiteral(" » devenue « ") +
                                  maintenant[l.key()].value(c.key()) + QStringLiteral(" »)");
                if (!change && note && !suivi.ajoutee)
                    ecarts << nom + QLatin1Char('.') + c.key() +
                                  QStringLiteral(" : dans l'historique sans changement");
            }
        }
    }
    ecarts.sort();
    return ecarts;
}

// ---- What a control shows and how it is stored -----------------------------------------------

QString texteDe(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return t->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    return QString();
}

bool cochee(const QWidget* w) {
    auto* b = qobject_cast<const QAbstractButton*>(w);
    return b && b->isChecked();
}

// Stored forms of a control's value.
using TForme = std::function<QString(const QWidget*)>;
const TForme Texte = [](const QWidget* w) { return texteDe(w); };
const TForme TexteRogne = [](const QWidget* w) { return texteDe(w).trimmed(); };
// Checked -1, else 0.
const TForme Drapeau = [](const QWidget* w) { return QString::number(cochee(w) ? -1 : 0); };
// Checked 1, else 0.
const TForme UnZero = [](const QWidget* w) { return QString::number(cochee(w) ? 1 : 0); };
// The selected entry's item data.
const TForme Donnee = [](const QWidget* w) {
    auto* c = qobject_cast<const QComboBox*>(w);
    return c ? c->currentData().toString() : QString();
};
// A decimal typed with a comma, as the database gives it back.
const TForme Decimal = [](const QWidget* w) {
    return QString::number(
        texteDe(w).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
};
const TForme Nombre = [](const QWidget* w) {
    if (auto* s = qobject_cast<const QSpinBox*>(w))
        return QString::number(s->value());
    return QString::number(texteDe(w).trimmed().toInt());
};

// A control's value and the column that keeps it: the SELECT reads one value, its parameters
// come from the page as reopened (the key of the row shown).
struct TColonne {
    QString controle;
    QString sql;
    std::function<TParametres(QWidget& page)> cle;
    TForme forme;
};

// What a page needs beyond the generic engine.
struct TRegle {
    // Controls that choose what the page shows or hold a command's input (a search, a code
    // typed for a command, the fields of a row added with a button): not data of the page.
    QStringList ecartes;
    // The text to type in a control whose value the generic one cannot be (an existing file);
    // empty for the generic value.
    std::function<QString(const QString& controle, int tour, int rang)> valeur;
    // Fields whose value the page takes when Enter is pressed.
    QStringList entree;
    // Controls of which one at least changes in the first round (the page keeps one checked).
    QList<QStringList> groupes;
    // Pages that edit one row of a list that the changes may move (to another group, or
    // elsewhere in the order): the key of the row edited, and its choice when reopened.
    std::function<QString(QWidget& page)> cleLigne;
    std::function<void(QWidget& page, const QString& cle)> rechoisir;
    // The row a user chooses when the page first opens, when the first one does not show every
    // field (a gateway without elements).
    std::function<void(QWidget& page)> choisirLigne;
    // What the reopened page shows when the Part shows a value only with another (a replacing
    // doctor's box, read for doctors only).
    std::function<void(QWidget& page, QHash<QString, QVariant>& attendus)> ajuster;
    // What the page shows beyond single controls (a list of users), by name: taken before
    // "&Appliquer" and compared once the page is reopened.
    QHash<QString, std::function<QString(QWidget& page)>> resumes;
    // Before the moves are tried: rows added so that the lists hold two (through the page's
    // own dialogs, answered by the scripted messages).
    std::function<void(QWidget& page, TServiceMessagesScripte& messages)> preparerDeplacement;
    // After the controls are set, before "&Appliquer" (an editor's own apply button).
    std::function<void(QWidget& page, int tour)> avantApplication;
    QList<TColonne> colonnes;
    // Pages that show one of several tables (a tab bar above one list): the names of the
    // tables, the choice of one when the page is opened, and the columns of each.
    QStringList variantes;
    std::function<void(QWidget& page, int variante)> choisir;
    std::function<QList<TColonne>(int variante)> colonnesDe;
};

template <class W> W* enfant(QWidget& page, const char* nom) {
    return page.findChild<W*>(QLatin1String(nom));
}

// Practice-wide option rows of OPT_PARAM_MEDECIN.
TColonne optionCabinet(const char* controle, const char* mnemonique, const char* colonne,
                       TForme forme) {
    const QString mnemo = QLatin1String(mnemonique);
    return {QLatin1String(controle),
            QStringLiteral("SELECT %1 FROM OPT_PARAM_MEDECIN WHERE code_medecin = -1 AND "
                           "mnemonique = :m ORDER BY code_param_medecin")
                .arg(QLatin1String(colonne)),
            [mnemo](QWidget&) {
                return TParametres{{QStringLiteral(":m"), mnemo}};
            },
            std::move(forme)};
}

// The logged-in user, owner of the personal option rows (set when the session opens).
int g_utilisateur = 0;
// The database of the practice checked (set when the session opens).
TCConnexion* g_connexion = nullptr;

// The logged-in user's option rows of OPT_PARAM_MEDECIN.
TColonne optionUtilisateur(const char* controle, const char* mnemonique, const char* colonne,
                           TForme forme) {
    const QString mnemo = QLatin1String(mnemonique);
    return {QLatin1String(controle),
            QStringLiteral("SELECT %1 FROM OPT_PARAM_MEDECIN WHERE code_medecin = :u AND "
                           "mnemonique = :m ORDER BY code_param_medecin")
                .arg(QLatin1String(colonne)),
            [mnemo](QWidget&) {
                return TParametres{{QStringLiteral(":u"), g_utilisateur},
                                   {QStringLiteral(":m"), mnemo}};
            },
            std::move(forme)};
}

const TForme Index = [](const QWidget* w) {
    auto* c = qobject_cast<const QComboBox*>(w);
    return QString::number(c ? c->currentIndex() : -1);
};
const TForme Curseur = [](const QWidget* w) {
    auto* r = qobject_cast<const QAbstractSlider*>(w);
    return QString::number(r ? r->value() : 0);
};

TRegle reglePreferencesUtilisateur() {
    TRegle r;
    // Shows the password unmasked: a way of looking, not a setting.
    r.ecartes = {QStringLiteral("chkMailEnClair")};
    const char* n = "valeur_num";
    const char* c = "valeur_chaine";
    r.colonnes = {
        optionUtilisateur("chkItwObligatoireFin", "ITW_OBLIGATOIRE_FIN", n, Drapeau),
        optionUtilisateur("chkItwAlarmCancel", "ITW_ALARM_CANCEL", n, Drapeau),
        optionUtilisateur("chkOrdTextOnly", "ORD_TEXT_ONLY", n, Drapeau),
        optionUtilisateur("chkPmsiAlarmCancel", "PMSI_ALARM_CANCEL", n, Drapeau),
        optionUtilisateur("cbPmsiActivite", "PMSI_ACTIVITE", n,
                          [](const QWidget* w) {
                              return QString::number(
                                  qobject_cast<const QComboBox*>(w)->currentIndex() == 1 ? 4 : 1);
                          }),
        optionUtilisateur("ChkMesPatients", "optLISTE_MESPATIENTS", n, Drapeau),
        optionUtilisateur("ChkFTVisuPDF", "FT_VISUPDF", n, Drapeau),
        optionUtilisateur("ChkFTFermerPDF", "FT_FERMERPDF", n, Drapeau),
        optionUtilisateur("ChkFTPrintAutoPDF", "FT_PRINTAUTOPDF", n, Drapeau),
        optionUtilisateur("chkShowSendTo", "PERSO_COU_SHOWSENDTO", n, Drapeau),
        optionUtilisateur("chkCourrierComportementBouton", "PERSO_COU_BT_PAR_MODELE", n, Drapeau),
        optionUtilisateur("cbMailMethode", "EMAIL_METHODE", n, Index),
        optionUtilisateur("zMailEmetteur", "EMAIL_EMET", c, TexteRogne),
        optionUtilisateur("cbMailSmtp", "EMAIL_HOST", c, TexteRogne),
        optionUtilisateur("zMailPort", "EMAIL_PORT", n, Nombre),
        optionUtilisateur("cbMailAuth", "EMAIL_AUTH", n, Index),
        optionUtilisateur("cbMailTLS", "EMAIL_TLS", n, Index),
        optionUtilisateur("zMailId", "EMAIL_ID", c, TexteRogne),
        optionUtilisateur("zTitreCourriel", "EMAIL_PDF_SUJET", c, Texte),
        optionUtilisateur("zCorpsCourriel", "EMAIL_PDF_CORPS", c, Texte),
    };
    return r;
}

TRegle regleConsultation() {
    TRegle r;
    // The demo's user walks one step: two more, chosen in the list of steps.
    r.preparerDeplacement = [](QWidget& page, TServiceMessagesScripte& messages) {
        for (int index : {0, 2}) {
            messages.choix.enqueue({MsgResultat::Ok, index});
            enfant<QPushButton>(page, "bAjouter")->click();
        }
    };
    r.colonnes = {
        optionUtilisateur("tbConsultation", "NTO_CONSULTATION", "valeur_num", Curseur),
        optionUtilisateur("tbSynthese", "NTO_SYNTHESE", "valeur_num", Curseur),
        optionUtilisateur("tbOrdonnance", "NTO_ORDONNANCE", "valeur_num", Curseur),
    };
    return r;
}

TRegle reglePolicePlan() {
    TRegle r;
    for (int n = 1; n <= 5; ++n)
        r.colonnes << optionUtilisateur(qPrintable(QStringLiteral("seTaille%1").arg(n)),
                                        qPrintable(QStringLiteral("PLAN_LEVEL%1").arg(n)),
                                        "valeur_num", Nombre);
    return r;
}

// The acts key edited, found by the label typed (no other key has it).
QList<TColonne> colonnesCleActe() {
    const auto cleActe = [](const char* controle, const char* colonne, TForme forme) {
        return TColonne{QLatin1String(controle),
                        QStringLiteral("SELECT %1 FROM RCT_CLE_ACTE WHERE libelle = :l")
                            .arg(QLatin1String(colonne)),
                        [](QWidget& page) {
                            return TParametres{{QStringLiteral(":l"),
                                                enfant<QLineEdit>(page, "eLibelle")->text()}};
                        },
                        std::move(forme)};
    };
    return {cleActe("eLibelle", "libelle", Texte), cleActe("eIndice", "indice", Decimal),
            cleActe("ePourcentage", "pourcentage", Decimal),
            cleActe("eBaseCalcul", "base_calcul", Decimal)};
}

TRegle regleCompta() {
    TRegle r;
    // The keys are listed by label, as the backend sorts it (capitals first on Firebird, not on
    // MariaDB): the key renamed is found again by its new label.
    r.cleLigne = [](QWidget& page) { return enfant<QLineEdit>(page, "eLibelle")->text(); };
    r.rechoisir = [](QWidget& page, const QString& libelle) {
        auto* cles = enfant<QTreeWidget>(page, "lvCle");
        const QList<QTreeWidgetItem*> trouvees = cles->findItems(libelle, Qt::MatchExactly);
        if (!trouvees.isEmpty())
            cles->setCurrentItem(trouvees.first());
    };
    // One more user allowed each round, as "<< Autoriser" moves the one chosen.
    r.avantApplication = [](QWidget& page, int tour) {
        auto* refuses = enfant<QListWidget>(page, "lbRefuses");
        if (!refuses->isVisibleTo(&page) || refuses->count() == 0)
            return;
        refuses->setCurrentRow(tour % refuses->count());
        enfant<QPushButton>(page, "bAccept")->click();
    };
    const TForme codes = [](const QWidget* w) {
        auto* l = qobject_cast<const QListWidget*>(w);
        QStringList codes;
        for (int i = 0; i < l->count(); ++i)
            codes << l->item(i)->data(Qt::UserRole).toString();
        codes.sort();
        return codes.join(QLatin1Char(';'));
    };
    r.resumes.insert(QStringLiteral("lbAutorises"), [codes](QWidget& page) {
        return codes(enfant<QListWidget>(page, "lbAutorises"));
    });
    r.colonnes = {optionUtilisateur("chkRecette", "RECETTTE_ACTIVE", "valeur_num", UnZero),
                  optionUtilisateur("lbAutorises", "RECETTTE_ACTIVE", "valeur_chaine", codes)};
    r.colonnes << colonnesCleActe();
    return r;
}

TRegle regleTelephones() {
    TRegle r;
    for (int n = 1; n <= 4; ++n) {
        r.colonnes << optionCabinet(qPrintable(QStringLiteral("cbDefPatient%1").arg(n)),
                                    qPrintable(QStringLiteral("TypeTelPat%1").arg(n)), "valeur_num",
                                    Donnee);
        r.colonnes << optionCabinet(qPrintable(QStringLiteral("cbDefCor%1").arg(n)),
                                    qPrintable(QStringLiteral("TypeTelCor%1").arg(n)), "valeur_num",
                                    Donnee);
    }
    return r;
}

TRegle regleHPrim() {
    TRegle r;
    // A question's code when its box is ticked and a question chosen, else 0.
    const auto question = [](const char* liste) {
        return [liste](const QWidget* w) {
            auto* c = w->window()->findChild<QComboBox*>(QLatin1String(liste));
            return QString::number(
                cochee(w) && c && c->currentIndex() >= 0 ? c->currentData().toInt() : 0);
        };
    };
    const char* n = "valeur_num";
    r.colonnes = {
        optionCabinet("chkQPrenom", "HPR_QPRENOM", n, question("cbQPrenom")),
        optionCabinet("chkQNom", "HPR_QNOM", n, question("cbQNom")),
        optionCabinet("chkQDate", "HPR_QDATE", n, question("cbQDate")),
        optionCabinet("zChaineTitre", "HPR_CHAINE_TITRE", "valeur_chaine", Texte),
        optionCabinet("zAgeMin", "HPR_AGE_MIN", n, Nombre),
        optionCabinet("chkArcBase", "HPR_ARCDB", n, Drapeau),
        optionCabinet("rdCollateraux", "HPT_AGE_MODE", n,
                      [](const QWidget* w) { return QString::number(cochee(w) ? 0 : 1); }),
    };
    return r;
}

TRegle regleModelesCourriers() {
    TRegle r;
    r.colonnes = {optionCabinet("chkRtfAvance", "RTF_AVANCE", "valeur_num", Drapeau)};
    return r;
}

// The free field chosen in the list: the option of its slot.
TRegle regleChampsSupp() {
    TRegle r;
    const auto champ = [](const char* controle, const char* colonne, TForme forme) {
        return TColonne{
            QLatin1String(controle),
            QStringLiteral("SELECT %1 FROM OPT_PARAM_MEDECIN WHERE code_medecin = -1 "
                           "AND mnemonique = :m ORDER BY code_param_medecin")
                .arg(QLatin1String(colonne)),
            [](QWidget& page) {
                const int n = enfant<QListWidget>(page, "lstChamps")->currentRow();
                return TParametres{{QStringLiteral(":m"), QStringLiteral("CHAMP_LIBRE_%1").arg(n)}};
            },
            std::move(forme)};
    };
    r.colonnes = {champ("cbTypeChamp", "valeur_num", Index),
                  champ("zNomChamp", "valeur_chaine", TexteRogne)};
    return r;
}

// The first list model, found by its label (typed: no other model has it).
TRegle regleListePatient() {
    TRegle r;
    const auto modele = [](const char* controle, const char* colonne, TForme forme) {
        return TColonne{QLatin1String(controle),
                        QStringLiteral("SELECT %1 FROM PAR_LISTE_PATIENT WHERE libelle = :l")
                            .arg(QLatin1String(colonne)),
                        [](QWidget& page) {
                            QTreeWidgetItem* i =
                                enfant<QTreeWidget>(page, "lvModele")->topLevelItem(0);
                            return TParametres{{QStringLiteral(":l"), i ? i->text(0) : QString()}};
                        },
                        std::move(forme)};
    };
    r.colonnes = {modele("lvModele", "libelle",
                         [](const QWidget* w) {
                             QTreeWidgetItem* i =
                                 qobject_cast<const QTreeWidget*>(w)->topLevelItem(0);
                             return i ? i->text(0) : QString();
                         }),
                  modele("cbFiltre", "code_filtre", Donnee)};
    return r;
}

TRegle reglePreferencesGenerales() {
    TRegle r;
    r.ecartes = {QStringLiteral("zJrnPassword")};
    const char* n = "valeur_num";
    r.colonnes = {
        optionCabinet("cbIncidenceQCM", "INC_QCM_INDEX", n, Donnee),
        optionCabinet("cbModeProfession", "MODE_PROFESSION", n, Donnee),
        optionCabinet("chkSexe", "GESTION_SEXE", n, Drapeau),
        optionCabinet("chkChampIsp", "GESTION_ISP", n, Drapeau),
        optionCabinet("chkAutoEstHospi", "GESTION_ESTHOSPI", n, Drapeau),
        optionCabinet("chkAutoResponsable", "AUTO_RESPONSABLE", n, Drapeau),
        optionCabinet("OptConsultSameDaySameUser", "CONSULT_SAMEDAY", n, UnZero),
        optionCabinet("zGedMax", "GED_MAXI", n, Nombre),
        optionCabinet("chkAutoCloture", "FT_AUTO_CLOTURE", n, Drapeau),
        optionCabinet("chkAutoCloseFTSemi", "FT_SEMI_NOOPEN", n, Drapeau),
        optionCabinet("chkModalite", "VERROU_MODALITE", n, Drapeau),
        optionCabinet("chkGlossaire", "VERROU_GLOSSAIRE", n, Drapeau),
        optionCabinet("chkProfession", "VERROU_PROF", n, Drapeau),
        optionCabinet("chkHPrim", "VERROU_HPRIM", n, Drapeau),
        optionCabinet("chkExtract", "PARAM_EXTRAIT", n, Drapeau),
        optionCabinet("memoExtraction", "PARAM_EXTRAIT", "valeur_chaine",
                      [](const QWidget* w) {
                          auto* c =
                              w->window()->findChild<QCheckBox*>(QStringLiteral("chkExtract"));
                          return c && c->isChecked() ? texteDe(w) : QString();
                      }),
        optionCabinet("chkJrnInterview", "JRN_INTERVANO", n, Drapeau),
        optionCabinet("chkJrnInterviewFull", "JRN_INTERVALL", n, Drapeau),
    };
    return r;
}

// Whether the user edited is one of the medical staff: the box checked, or greyed in a group
// of doctors (the group read from its row). Only they are locums.
bool personnelMedical(const QWidget* w) {
    auto* c = w->window()->findChild<QCheckBox*>(QStringLiteral("chkMedecin"));
    if (!c || c->checkState() == Qt::Unchecked)
        return false;
    if (c->checkState() == Qt::Checked)
        return true;
    auto* groupe = w->window()->findChild<QComboBox*>(QStringLiteral("cbGroupeUtilisateur"));
    return groupe && g_connexion &&
           lireValeur(*g_connexion,
                      QStringLiteral("SELECT est_medecin FROM GLB_GROUPE WHERE code_groupe = :g"),
                      {{QStringLiteral(":g"), groupe->currentData().toInt()}}) ==
               QLatin1String("-1");
}

TRegle regleUtilisateurs() {
    TRegle r;
    r.ecartes = {QStringLiteral("cbGroupe"), QStringLiteral("cbPasserelle"),
                 QStringLiteral("zPasserelleIdentifiant"), QStringLiteral("zPasserelleMotPasse"),
                 QStringLiteral("zPasserelleConfirmation")};
    const auto cle = [](QWidget& page) {
        return TParametres{
            {QStringLiteral(":c"), enfant<QLabel>(page, "lCode")->text().trimmed().toInt()}};
    };
    const auto medecin = [cle](const QString& controle, const char* colonne, TForme forme) {
        return TColonne{controle,
                        QStringLiteral("SELECT %1 FROM GLB_MEDECIN WHERE code_medecin = :c")
                            .arg(QLatin1String(colonne)),
                        cle, std::move(forme)};
    };
    const auto option = [](const char* controle, const char* mnemonique) {
        const QString mnemo = QLatin1String(mnemonique);
        return TColonne{
            QLatin1String(controle),
            QStringLiteral("SELECT valeur_num FROM OPT_PARAM_MEDECIN WHERE "
                           "code_medecin = :c AND mnemonique = :m "
                           "ORDER BY code_param_medecin"),
            [mnemo](QWidget& page) {
                return TParametres{
                    {QStringLiteral(":c"), enfant<QLabel>(page, "lCode")->text().trimmed().toInt()},
                    {QStringLiteral(":m"), mnemo}};
            },
            Drapeau};
    };
    r.cleLigne = [](QWidget& page) { return enfant<QLabel>(page, "lCode")->text(); };
    // Each telephone's type, chosen in the menu its link opens: another type each round.
    r.avantApplication = [](QWidget& page, int tour) {
        auto* menu = enfant<QMenu>(page, "mnuTypeTel");
        for (int n = 1; n <= 4 && !menu->actions().isEmpty(); ++n) {
            page.findChild<QAbstractButton*>(QStringLiteral("lTypeTel%1").arg(n))->click();
            menu->actions().at((n + tour) % menu->actions().size())->trigger();
            menu->hide();
        }
    };
    r.ajuster = [](QWidget& page, QHash<QString, QVariant>& attendus) {
        if (!personnelMedical(&page))
            attendus.insert(QStringLiteral("chkRemplacant"), static_cast<int>(Qt::Unchecked));
        for (int n = 1; n <= 4; ++n) {
            const QString nom = QStringLiteral("lTypeTel%1").arg(n);
            attendus.insert(nom, page.findChild<QAbstractButton*>(nom)->text());
        }
    };
    // The user is looked for in every group of the selector.
    r.rechoisir = [](QWidget& page, const QString& code) {
        auto* groupes = enfant<QComboBox>(page, "cbGroupe");
        auto* liste = enfant<QListWidget>(page, "lvUtilisateurs");
        for (int g = 0; g < groupes->count(); ++g) {
            groupes->setCurrentIndex(g);
            for (int i = 0; i < liste->count(); ++i) {
                liste->setCurrentRow(i);
                if (enfant<QLabel>(page, "lCode")->text() == code)
                    return;
            }
        }
    };
    const TForme estMedecin = [](const QWidget* w) {
        const Qt::CheckState etat = qobject_cast<const QCheckBox*>(w)->checkState();
        return QString::number(etat == Qt::Checked ? -1 : etat == Qt::Unchecked ? -9 : 0);
    };
    r.colonnes = {
        medecin(QStringLiteral("zNom"), "nom", TexteRogne),
        medecin(QStringLiteral("zPrenom"), "prenom", Texte),
        medecin(QStringLiteral("zInitiales"), "initiales", Texte),
        medecin(QStringLiteral("zTitre"), "titre", Texte),
        medecin(QStringLiteral("zTitreSuite"), "titre_suite", Texte),
        medecin(QStringLiteral("chkMedecin"), "est_medecin", estMedecin),
        // What is stored is what the box shows, for every user.
        medecin(QStringLiteral("chkRemplacant"), "est_remplacant", Drapeau),
        medecin(QStringLiteral("tgInactif"), "inactif", Drapeau),
        medecin(QStringLiteral("cbGroupeUtilisateur"), "code_groupe", Donnee),
        medecin(QStringLiteral("zAdeli"), "adeli", TexteRogne),
        medecin(QStringLiteral("zRefInterface"), "ref_interface", TexteRogne),
        medecin(QStringLiteral("zCpsNumero"), "cps_numero", Nombre),
        medecin(QStringLiteral("zCpsEmpreinte2"), "cps_empreinte2", Texte),
        medecin(QStringLiteral("zAdresse"), "adresse", Texte),
        medecin(QStringLiteral("zCodePostal"), "code_postal", Texte),
        medecin(QStringLiteral("zVille"), "ville", Texte),
        medecin(QStringLiteral("zEmail"), "e_mail", Texte),
        option("chkPeutFiltre", "PEUT_FILTRE"),
        option("chkPeutModele", "PEUT_MODELE"),
        option("chkPeutHprim", "PEUT_HPRIM"),
        option("chkPeutFttopdf", "PEUT_FTTOPDF"),
    };
    for (int n = 1; n <= 4; ++n) {
        r.colonnes << medecin(QStringLiteral("zTel%1").arg(n),
                              qPrintable(QStringLiteral("telephone%1").arg(n)), Texte);
        r.colonnes << medecin(QStringLiteral("lTypeTel%1").arg(n),
                              qPrintable(QStringLiteral("type_tel%1").arg(n)),
                              [](const QWidget* w) { return w->property("code").toString(); });
        r.colonnes << medecin(QStringLiteral("zInfoPers%1").arg(n),
                              qPrintable(QStringLiteral("info_pers%1").arg(n)), Texte);
    }
    return r;
}

TColonne premierLibelle(const char* liste, const QString& table, const QString& libelle,
                        const QString& code);

TRegle regleRecettesCabinet() {
    TRegle r;
    r.avantApplication = [](QWidget& page, int) {
        if (auto* b = enfant<QPushButton>(page, "bApplyChange"); b && b->isVisibleTo(&page))
            b->click();
    };
    const auto cle = [](QWidget& page) {
        QTreeWidgetItem* ligne = enfant<QTreeWidget>(page, "lvBanque")->currentItem();
        return TParametres{{QStringLiteral(":c"), ligne ? ligne->text(2).toInt() : 0}};
    };
    const auto banque = [cle](const char* controle, const char* colonne) {
        return TColonne{QLatin1String(controle),
                        QStringLiteral("SELECT %1 FROM RCT_BANQUE WHERE code_banque = :c")
                            .arg(QLatin1String(colonne)),
                        cle, TexteRogne};
    };
    r.colonnes = {banque("eRaisonSociale", "raison_sociale"), banque("eVille", "ville"),
                  premierLibelle("lvModeReglement", QStringLiteral("RCT_MODE_REGLEMENT"),
                                 QStringLiteral("libelle"), QStringLiteral("code_mode_reglement"))};
    r.colonnes << colonnesCleActe();
    return r;
}

TRegle reglePasserelles() {
    TRegle r;
    r.ecartes = {QStringLiteral("cbSelectInterface"), QStringLiteral("TxtRaccourciTestComputer")};
    r.entree = {QStringLiteral("TxtRaccourciOrdre")};
    // An order below the demo's keeps the shortcut edited first in the list, so that the
    // fields after it still edit it.
    r.valeur = [](const QString& controle, int tour, int) {
        return controle == QLatin1String("TxtRaccourciOrdre") ? QString::number(tour + 1)
                                                              : QString();
    };
    const auto cle = [](QWidget& page) {
        return TParametres{
            {QStringLiteral(":c"), enfant<QLineEdit>(page, "TxtRaccourciCode")->text().toInt()}};
    };
    const auto raccourci = [cle](const char* controle, const char* colonne, TForme forme) {
        return TColonne{QLatin1String(controle),
                        QStringLiteral("SELECT %1 FROM OPT_RACCOURCI WHERE code_raccourci = :c")
                            .arg(QLatin1String(colonne)),
                        cle, std::move(forme)};
    };
    r.colonnes = {
        raccourci("TxtRaccourciLibelle", "libelle", Texte),
        raccourci("TxtRaccourciMnemonique", "mnemonique", Texte),
        raccourci("TxtRaccourciChemin", "chemin", Texte),
        raccourci("TxtRaccourciParams", "params", Texte),
        raccourci("TxtRaccourciOrdre", "ordre", Nombre),
        raccourci("cbRaccourciImage", "ImageIndex", Donnee),
        raccourci("chkRaccourciWait", "waitEndProcess", UnZero),
        raccourci("chkRaccourciReduce", "reduceApp", UnZero),
        raccourci("chkRaccourciLogin", "actifLogin", UnZero),
        raccourci("chkRaccourciListe", "actifListe", UnZero),
        raccourci("chkRaccourciDossier", "actifDossier", UnZero),
    };
    // The gateway shown, found by the label typed (no other gateway has it).
    const auto passerelle = [](const char* controle, const char* colonne, TForme forme) {
        return TColonne{
            QLatin1String(controle),
            QStringLiteral("SELECT %1 FROM OPT_INTERFACE WHERE libelle = :l")
                .arg(QLatin1String(colonne)),
            [](QWidget& page) {
                return TParametres{
                    {QStringLiteral(":l"), enfant<QLineEdit>(page, "zInterfaceLibelle")->text()}};
            },
            std::move(forme)};
    };
    const auto element = [](const char* controle, const char* colonne) {
        return TColonne{
            QLatin1String(controle),
            QStringLiteral("SELECT %1 FROM REF_NOMENCLATURE WHERE code_nomcl = :c")
                .arg(QLatin1String(colonne)),
            [](QWidget& page) {
                return TParametres{
                    {QStringLiteral(":c"), enfant<QLineEdit>(page, "zNomclCode")->text().toInt()}};
            },
            Texte};
    };
    // The gateways are listed by name and the first may have no element: the first that has
    // one is edited, found again by its new name and its element's code.
    const auto choisirPasserelle = [](QWidget& page, const std::function<bool(int)>& convient) {
        auto* selecteur = enfant<QComboBox>(page, "cbSelectInterface");
        for (int i = 0; i < selecteur->count(); ++i) {
            selecteur->setCurrentIndex(i);
            Q_EMIT selecteur->activated(i);
            if (convient(i))
                return;
        }
    };
    const auto choisirElement = [](QWidget& page, const QString& code) {
        auto* elements = enfant<QTreeWidget>(page, "lvNomenclature");
        for (int i = 0; i < elements->topLevelItemCount(); ++i) {
            elements->setCurrentItem(elements->topLevelItem(i));
            if (code.isEmpty() || enfant<QLineEdit>(page, "zNomclCode")->text() == code)
                return true;
        }
        return false;
    };
    r.choisirLigne = [choisirPasserelle, choisirElement](QWidget& page) {
        choisirPasserelle(page,
                          [&page, choisirElement](int) { return choisirElement(page, QString()); });
    };
    r.cleLigne = [](QWidget& page) -> QString {
        return enfant<QLineEdit>(page, "zInterfaceLibelle")->text() + QLatin1Char('\n') +
               enfant<QLineEdit>(page, "zNomclCode")->text();
    };
    r.rechoisir = [choisirPasserelle, choisirElement](QWidget& page, const QString& cle) {
        const QStringList parties = cle.split(QLatin1Char('\n'));
        auto* selecteur = enfant<QComboBox>(page, "cbSelectInterface");
        choisirPasserelle(page, [&](int i) {
            return selecteur->itemText(i) == parties.value(0) &&
                   choisirElement(page, parties.value(1));
        });
    };
    r.colonnes << passerelle("zInterfaceLibelle", "libelle", Texte)
               << passerelle("zInterfaceMnemonique", "mnemonique", Texte)
               << passerelle("cbInterfaceType", "type_interface", Donnee)
               << passerelle("chkPasserelleModeIntercatif", "mode", UnZero)
               << passerelle("memoPasserelleOption", "options", Texte)
               << element("zNomclReference", "code_element") << element("zNomclLibelle", "libelle")
               << element("zNomclValeur", "valeur");
    return r;
}

// The first label of a list and its row's key (second column) in the table.
TColonne premierLibelle(const char* liste, const QString& table, const QString& libelle,
                        const QString& code) {
    return {QLatin1String(liste),
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :c").arg(libelle, table, code),
            [liste](QWidget& page) {
                auto* v = enfant<QTreeWidget>(page, liste);
                return TParametres{{QStringLiteral(":c"), v->topLevelItemCount() > 0
                                                              ? v->topLevelItem(0)->text(1).toInt()
                                                              : 0}};
            },
            [](const QWidget* w) {
                auto* v = qobject_cast<const QTreeWidget*>(w);
                return v->topLevelItemCount() > 0 ? v->topLevelItem(0)->text(0) : QString();
            }};
}

TRegle regleTablesReferences() {
    struct Table {
        const char* onglet;
        const char* table;
        const char* libelle;
        const char* code;
    };
    static const Table tables[] = {
        {"Catégorie GED", "GED_CATEGORIE", "lib_categorie", "code_categorie"},
        {"Type de Collatéraux", "REF_TYPE_COLLATERAUX", "libelle", "code_type_collateraux"},
        {"Civilités", "REF_CIVILITE", "lib_civilite", "code_civilite"},
        {"Fonctions", "REF_COR_FONCTION", "lib_cor_fonction", "code_cor_fonction"},
        {"Professions", "REF_PROFESSION", "lib_profession", "code_profession"},
        {"Types de contrat", "REF_TYPE_CONTRAT", "lib_type_contrat", "code_type_contrat"},
        {"Villes", "REF_VILLE", "ville", "code_ville"},
        {"Statuts dossiers", "REF_STATUTDOS", "lib_statut", "code_statut"},
    };
    TRegle r;
    r.ecartes = {QStringLiteral("zCP"), QStringLiteral("zVille")};
    // A civility is for patients, correspondents or both: both boxes unchecked change nothing.
    r.groupes = {{QStringLiteral("chkPatients"), QStringLiteral("chkCorrespondants")}};
    r.avantApplication = [](QWidget& page, int) {
        auto* p = enfant<QCheckBox>(page, "chkPatients");
        auto* c = enfant<QCheckBox>(page, "chkCorrespondants");
        if (p->isVisibleTo(&page) && !p->isChecked() && !c->isChecked())
            c->click();
    };
    for (const Table& t : tables)
        r.variantes << QString::fromUtf8(t.onglet);
    r.choisir = [](QWidget& page, int variante) {
        enfant<QTabBar>(page, "tcTables")->setCurrentIndex(variante);
    };
    r.colonnesDe = [](int variante) {
        const Table& t = tables[variante];
        if (QLatin1String(t.table) == QLatin1String("REF_VILLE"))
            return QList<TColonne>();
        if (QLatin1String(t.table) != QLatin1String("REF_CIVILITE"))
            return QList<TColonne>{premierLibelle("lvTable", QLatin1String(t.table),
                                                  QLatin1String(t.libelle), QLatin1String(t.code))};
        // The civility shown (the first): its label, sex and kind.
        const auto civilite = [](const char* controle, const char* colonne, TForme forme) {
            TColonne c = premierLibelle("lvCivilite", QStringLiteral("REF_CIVILITE"),
                                        QLatin1String(colonne), QStringLiteral("code_civilite"));
            c.controle = QLatin1String(controle);
            c.forme = std::move(forme);
            return c;
        };
        const TForme sexe = [](const QWidget* w) {
            const QWidget* f = w->window();
            return QString::number(
                cochee(f->findChild<QRadioButton*>(QStringLiteral("rbMasculin")))  ? 1
                : cochee(f->findChild<QRadioButton*>(QStringLiteral("rbFeminin"))) ? 2
                                                                                   : 0);
        };
        const TForme type = [](const QWidget* w) {
            const QWidget* f = w->window();
            const bool p = cochee(f->findChild<QCheckBox*>(QStringLiteral("chkPatients")));
            const bool c = cochee(f->findChild<QCheckBox*>(QStringLiteral("chkCorrespondants")));
            return QString::number(p && c ? 3 : p ? 1 : 2);
        };
        return QList<TColonne>{premierLibelle("lvCivilite", QStringLiteral("REF_CIVILITE"),
                                              QStringLiteral("lib_civilite"),
                                              QStringLiteral("code_civilite")),
                               civilite("rbMasculin", "code_sexe", sexe),
                               civilite("chkPatients", "type_civilite", type)};
    };
    return r;
}

// The word processors' paths are kept only when they name an existing file.
TRegle regleTraitementTexte() {
    TRegle r;
    r.valeur = [](const QString& controle, int tour, int rang) {
        static QTemporaryDir dossier;
        if (!controle.endsWith(QLatin1String("Chemin")))
            return QString();
        const QString chemin = dossier.filePath(QStringLiteral("tt%1-%2.exe").arg(tour).arg(rang));
        QFile f(chemin);
        f.open(QIODevice::WriteOnly);
        return chemin;
    };
    return r;
}

TRegle regleStationDivers() {
    TRegle r;
    // The scheduled task's time and account: what its button sends to the task table.
    r.ecartes = {QStringLiteral("TxtJours"), QStringLiteral("TxtHeures"),
                 QStringLiteral("TxtMinutes"), QStringLiteral("TxtLogin"),
                 QStringLiteral("TxtPwd")};
    return r;
}

// The automatic filing is kept with a folder, chosen in the folder dialog: the test sets the
// field as the dialog does.
TRegle regleAssociationGed() {
    TRegle r;
    // "Activer la sélection multiple" is not stored by this page.
    r.ecartes = {QStringLiteral("chkGedMultiSelect")};
    r.avantApplication = [](QWidget& page, int) {
        static QTemporaryDir dossier;
        auto* chemin = enfant<QLineEdit>(page, "zGedAutoPath");
        if (enfant<QCheckBox>(page, "chkGedAuto")->isChecked() && chemin->text().isEmpty())
            chemin->setText(dossier.path());
    };
    return r;
}

TRegle regleMaintenance() {
    TRegle r;
    // The unlock code of the maintenance commands, the age of the history to remove, and
    // whether the settings file takes the users.
    r.ecartes = {QStringLiteral("eCode"), QStringLiteral("gbHistorique"),
                 QStringLiteral("gbParametres")};
    return r;
}

TRegle regleHistorique() {
    TRegle r;
    // The filters choose what the page shows; the page stores nothing.
    r.ecartes = {QStringLiteral("gbFiltres")};
    return r;
}

TRegle regleGroupes() {
    TRegle r;
    r.colonnes = {premierLibelle("lvGroupes", QStringLiteral("GLB_GROUPE"),
                                 QStringLiteral("lib_groupe"), QStringLiteral("code_groupe"))};
    return r;
}

TRegle regleAntecedents() {
    TRegle r;
    r.ecartes = {QStringLiteral("cGroupeSelect")};
    // The first class's name, in its row.
    r.colonnes = {TColonne{
        QStringLiteral("lstClasses"),
        QStringLiteral("SELECT libelle FROM ANT_CLASSE WHERE code_classe = :c"),
        [](QWidget& page) {
            QListWidgetItem* i = enfant<QListWidget>(page, "lstClasses")->item(0);
            return TParametres{{QStringLiteral(":c"), i ? i->data(Qt::UserRole).toInt() : 0}};
        },
        [](const QWidget* w) {
            QListWidgetItem* i = qobject_cast<const QListWidget*>(w)->item(0);
            return i ? i->text() : QString();
        }}};
    return r;
}

const QHash<QString, TRegle>& reglesPages() {
    static const QHash<QString, TRegle> regles = {
        {QStringLiteral("TfOptTraitementTexte"), regleTraitementTexte()},
        {QStringLiteral("TfOptStationDivers"), regleStationDivers()},
        {QStringLiteral("TfOptMaintenance"), regleMaintenance()},
        {QStringLiteral("TfOptHistorique"), regleHistorique()},
        {QStringLiteral("TfOptPreferenceUtilisateur"), reglePreferencesUtilisateur()},
        {QStringLiteral("TfOptConsultation"), regleConsultation()},
        {QStringLiteral("TfOptPolicePlan"), reglePolicePlan()},
        {QStringLiteral("TfOptCompta"), regleCompta()},
        {QStringLiteral("TfOptTelephone"), regleTelephones()},
        {QStringLiteral("TfOptGroupeGestion"), regleGroupes()},
        {QStringLiteral("TfOpthPrim"), regleHPrim()},
        {QStringLiteral("TfOptListePatient"), regleListePatient()},
        {QStringLiteral("TfOptModeleCourrier"), regleModelesCourriers()},
        {QStringLiteral("TfOptChampsSupp"), regleChampsSupp()},
        {QStringLiteral("TfOptAssociationGed"), regleAssociationGed()},
        {QStringLiteral("TfOptPreferenceGenerale"), reglePreferencesGenerales()},
        {QStringLiteral("TfUserGestion"), regleUtilisateurs()},
        {QStringLiteral("TfOptComptaGlobal"), regleRecettesCabinet()},
        {QStringLiteral("TfOptPasserelle"), reglePasserelles()},
        {QStringLiteral("TfOptTablesReferences"), regleTablesReferences()},
        {QStringLiteral("TfOptAntecedent"), regleAntecedents()},
    };
    return regles;
}

// ---- The controls of a page -------------------------------------------------------------------

// The value a control shows, whatever its kind.
QVariant valeur(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return t->toPlainText();
    if (auto* c = qobject_cast<const QCheckBox*>(w))
        return static_cast<int>(c->checkState());
    // A command button that shows a choice (a telephone type): its text.
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->isCheckable() ? QVariant(b->isChecked()) : QVariant(b->text());
    if (auto* s = qobject_cast<const QSpinBox*>(w))
        return s->value();
    if (auto* d = qobject_cast<const QDoubleSpinBox*>(w))
        return d->value();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->isEditable() ? QVariant(c->currentText()) : QVariant(c->currentIndex());
    if (auto* r = qobject_cast<const QAbstractSlider*>(w))
        return r->value();
    if (auto* v = qobject_cast<const QAbstractItemView*>(w); v && v->model())
        return v->model()->index(0, 0).data();
    return QVariant();
}

// The first cell of a list, when the user can edit it in place.
QModelIndex celluleEditable(const QWidget* w) {
    auto* v = qobject_cast<const QAbstractItemView*>(w);
    if (!v || !v->model() || v->model()->rowCount() == 0 ||
        v->editTriggers() == QAbstractItemView::NoEditTriggers)
        return QModelIndex();
    const QModelIndex i = v->model()->index(0, 0);
    return v->model()->flags(i).testFlag(Qt::ItemIsEditable) ? i : QModelIndex();
}

// A control a user changes directly (not a command button, not read only).
bool modifiable(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return !e->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
               !qobject_cast<QComboBox*>(w->parentWidget());
    if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        return !t->isReadOnly();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->isCheckable();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->count() > 1 || (c->count() == 1 && c->currentIndex() < 0);
    return qobject_cast<QSpinBox*>(w) || qobject_cast<QDoubleSpinBox*>(w) ||
           qobject_cast<QAbstractSlider*>(w) || celluleEditable(w).isValid();
}

// The first row of each list is chosen, as a user clicks a row before editing it; on every tab,
// or on the tabs shown only.
void choisirPremieresLignes(TfOptGenericForm& page, bool onglets = true) {
    for (QAbstractItemView* v : page.Contenu()->findChildren<QAbstractItemView*>()) {
        if (qobject_cast<QComboBox*>(v->parentWidget()) || v->objectName().isEmpty())
            continue;
        if (onglets)
            MontrerOnglet(v);
        if (v->isVisibleTo(&page) && v->model() && v->model()->rowCount() > 0 &&
            !v->currentIndex().isValid())
            v->setCurrentIndex(v->model()->index(0, 0));
    }
}

// A control's key in the page: its name, and its rank among the page's controls of that name.
QString cleControle(TfOptGenericForm& page, QWidget* w) {
    int rang = 0;
    for (QWidget* autre : page.Contenu()->findChildren<QWidget*>(w->objectName())) {
        if (autre == w)
            break;
        ++rang;
    }
    return rang == 0 ? w->objectName() : w->objectName() + QLatin1Char('#') + QString::number(rang);
}

QWidget* trouverControle(TfOptGenericForm& page, const QString& cle) {
    const QStringList parties = cle.split(QLatin1Char('#'));
    const QList<QWidget*> memes = page.Contenu()->findChildren<QWidget*>(parties.first());
    const int rang = parties.size() > 1 ? parties.at(1).toInt() : 0;
    return rang < memes.size() ? memes.at(rang) : nullptr;
}

// A control set aside, or inside one (a composite control whose parts are not data).
bool ecarte(const QWidget* w, const QWidget* contenu, const QStringList& ecartes) {
    for (; w && w != contenu; w = w->parentWidget())
        if (ecartes.contains(w->objectName()))
            return true;
    return false;
}

// Every control of the page a user can change now: the bound ones and the page's own named
// ones, each brought forward on its tab; in the order of the page.
QList<QWidget*> controlesModifiables(TfOptGenericForm& page, const QStringList& ecartes) {
    QList<QWidget*> lies;
    for (int i = 0; i < page.Liaisons().count(); ++i)
        lies << page.Liaisons().at(i)->controle();
    QList<QWidget*> resultat;
    for (QWidget* w : page.Contenu()->findChildren<QWidget*>()) {
        if (!lies.contains(w) && (w->objectName().isEmpty() || !modifiable(w)))
            continue;
        if (ecarte(w, page.Contenu(), ecartes))
            continue;
        MontrerOnglet(w);
        if (w->isVisibleTo(&page) && w->isEnabled() && modifiable(w))
            resultat << w;
    }
    return resultat;
}

// A text for control i in round r that no other control of the page gets: letters for texts,
// digits for fields that show a number.
QString texteNouveau(const QString& actuel, int maxLongueur, int r, int i) {
    static const QRegularExpression chiffres(QStringLiteral("^-?[0-9]+(,[0-9]+)?$"));
    const bool nombre = chiffres.match(actuel.trimmed()).hasMatch();
    QString texte = nombre ? QString::number((maxLongueur >= 5 ? 10000 : 100) + 50 * r + i)
                           : QStringLiteral("A%1%2").arg(QChar(QLatin1Char('a' + r))).arg(i);
    if (texte == actuel)
        texte = nombre ? QString::number(texte.toInt() + 1) : texte + QLatin1Char('z');
    if (texte.size() > maxLongueur)
        texte = texte.right(maxLongueur);
    return texte;
}

void taper(QWidget* w, const QString& texte) {
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        t->selectAll();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        s->selectAll();
    QTest::keyClick(w, Qt::Key_Delete);
    QTest::keyClicks(w, texte);
}

// Whether box i is to be checked in round r (r from 1): bit r - 1 of i + 1.
bool bit(int r, int i) {
    return ((i + 1) >> (r - 1)) & 1;
}

// Sets control i to its value of round r, as the user would (round 0 changes every control).
void poser(QWidget* w, int r, int i, const TRegle& regle) {
    const QString impose = regle.valeur ? regle.valeur(w->objectName(), r, i) : QString();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        taper(e, !impose.isEmpty() ? impose : texteNouveau(e->text(), e->maxLength(), r, i));
        if (regle.entree.contains(w->objectName()))
            QTest::keyClick(e, Qt::Key_Return);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        taper(t, texteNouveau(t->toPlainText(), 1000, r, i));
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        if (r == 0) {
            c->click();
        } else {
            for (int n = 0; n < 3 && c->checkState() != (bit(r, i) ? Qt::Checked : Qt::Unchecked);
                 ++n)
                c->click();
        }
    } else if (auto* b = qobject_cast<QRadioButton*>(w)) {
        if (!b->isChecked() && (r == 0 || bit(r, i)))
            b->click();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (r == 0 || b->isChecked() != bit(r, i))
            b->click();
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        int v = std::clamp(100 * (r + 1) + i, s->minimum(), s->maximum());
        if (v == s->value())
            v = v < s->maximum() ? v + 1 : v - 1;
        taper(s, QString::number(v));
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
        double v = std::clamp(100.0 * (r + 1) + i, d->minimum(), d->maximum());
        if (v == d->value())
            v = v < d->maximum() ? v + 1 : v - 1;
        taper(d, QString::number(v));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        int cible = r == 0 ? (c->currentIndex() + 1) % c->count()
                           : (bit(r, i) ? 1 : 0) + 2 * ((i + r) % ((c->count() + 1) / 2));
        cible = std::min(cible, c->count() - 1);
        c->setFocus();
        // The keys, so that the page hears "activated" as from a user.
        for (int n = 0; n < c->count() && c->currentIndex() < cible; ++n)
            QTest::keyClick(c, Qt::Key_Down);
        for (int n = 0; n < c->count() && c->currentIndex() > cible; ++n)
            QTest::keyClick(c, Qt::Key_Up);
    } else if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
        s->triggerAction(s->value() < s->maximum() ? QAbstractSlider::SliderSingleStepAdd
                                                   : QAbstractSlider::SliderSingleStepSub);
    } else if (const QModelIndex cellule = celluleEditable(w); cellule.isValid()) {
        const_cast<QAbstractItemModel*>(cellule.model())
            ->setData(cellule, texteNouveau(cellule.data().toString(), 40, r, i));
    }
}

// Two texts of the same decimal number (a float column gives "12.5" or "12.50").
bool memeNombre(const QString& a, const QString& b) {
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    return okA && okB && qFuzzyCompare(1 + x, 1 + y);
}

// Two lists of codes separated by ";" holding the same codes (the page shows them in its own
// order).
bool memeListe(const QString& a, const QString& b) {
    if (!a.contains(QLatin1Char(';')) && !b.contains(QLatin1Char(';')))
        return false;
    QStringList x = a.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList y = b.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    x.sort();
    y.sort();
    return x == y;
}

QString texte(const QVariant& v) {
    return v.isValid() ? v.toString() : QStringLiteral("<rien>");
}

} // namespace

class TestPagesColonnes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void valeurs_data();
    void valeurs();
    void deplacements_data();
    void deplacements();
    void antecedents_data();
    void antecedents();

private:
    // A new database of the backend with the practice, the session open, the main window shown.
    bool preparer(const QString& backend);
    TfOptGenericForm* ouvrir(int pageBarre, int bouton);
    // "&Fermer", then the page again; null after a reported failure.
    TfOptGenericForm* rouvrir(QPointer<TfOptGenericForm>& page, int pageBarre, int bouton);

    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TBaseTest> m_base;
    std::unique_ptr<TContexteTest> m_ctx;
    std::unique_ptr<TfMain> m_main;
    QList<TEntreeNavigation> m_table;
    // The row's choice of a table on pages that show several (-1: none).
    TRegle m_regle;
    int m_variante = -1;
};

void TestPagesColonnes::initTestCase() {
    m_table = TableNavigation();
}

void TestPagesColonnes::cleanup() {
    m_main.reset();
    g_connexion = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_ctx.reset();
    m_base.reset();
    m_doubles.reset();
}

bool TestPagesColonnes::preparer(const QString& backend) {
    m_doubles = std::make_unique<TDoublesPlateforme>();
    m_base = BasesTest::creer(backend);
    if (!m_base || !ChargerCabinet(m_base->connexion()))
        return false;
    // As the program does before anything is written: the history is kept from the login on.
    if (m_base->connexion().Historique().Verifier() != THistorique::Etat::Actif)
        return false;
    m_ctx = std::make_unique<TContexteTest>(m_base->connexion());
    if (!OuvrirSessionDemo(m_ctx->contexte()))
        return false;
    g_utilisateur = m_ctx->contexte().CodeUtilisateurCourant();
    g_connexion = &m_base->connexion();
    m_ctx->messages().vider();
    m_main = std::make_unique<TfMain>(m_ctx->contexte(), &m_table);
    // The main window locks the global pages when it is made: their password is not what is
    // checked here.
    m_ctx->contexte().SuperviseurDeverrouille = true;
    m_main->tStart->blockSignals(true);
    m_main->resize(1024, 700);
    m_main->show();
    m_main->ActiverNavigation();
    return true;
}

TfOptGenericForm* TestPagesColonnes::ouvrir(int pageBarre, int bouton) {
    m_main->nbMain->setCurrentIndex(pageBarre);
    m_main->ClicBouton(bouton);
    auto* page = qobject_cast<TfOptGenericForm*>(m_main->PageAffichee());
    const TServiceMessagesScripte& messages = m_ctx->messages();
    if (!page || !messages.erreurs.isEmpty()) {
        const QString texte = !messages.erreurs.isEmpty() ? messages.erreurs.first().texte
                                                          : QStringLiteral("page absente");
        QTest::qFail(qPrintable(QStringLiteral("La page ne s'ouvre pas : ") + texte), __FILE__,
                     __LINE__);
        return nullptr;
    }
    // A page that loads part of its data after it is shown (a waiting panel) is used once the
    // panel has gone, as a user waits for it.
    QTest::qWaitFor([page] {
        auto* attente = page->findChild<QWidget*>(QStringLiteral("pnlAttente"));
        return !attente || !attente->isVisible();
    });
    if (m_variante >= 0 && m_regle.choisir)
        m_regle.choisir(*page, m_variante);
    m_ctx->messages().vider();
    choisirPremieresLignes(*page);
    return page;
}

TfOptGenericForm* TestPagesColonnes::rouvrir(QPointer<TfOptGenericForm>& page, int pageBarre,
                                             int bouton) {
    page->bExClose->click();
    if (!m_ctx->messages().erreurs.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("Erreur à la fermeture : ") +
                                m_ctx->messages().erreurs.first().texte),
                     __FILE__, __LINE__);
        return nullptr;
    }
    if (!QTest::qWaitFor([&page] { return page.isNull(); })) {
        QTest::qFail("La page ne se ferme pas.", __FILE__, __LINE__);
        return nullptr;
    }
    page = ouvrir(pageBarre, bouton);
    return page;
}

void TestPagesColonnes::valeurs_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("pageBarre");
    QTest::addColumn<int>("bouton");
    QTest::addColumn<int>("variante");
    for (const QString& backend : BasesTest::disponibles())
        for (const TEntreeNavigation& e : std::as_const(m_table)) {
            if (!e.fabrique)
                continue;
            const QString nom = backend + QLatin1Char('/') + e.classe;
            const QStringList variantes = reglesPages().value(e.classe).variantes;
            if (variantes.isEmpty())
                QTest::newRow(qPrintable(nom)) << backend << e.pageBarre << e.bouton << -1;
            for (int v = 0; v < variantes.size(); ++v)
                QTest::newRow(qPrintable(nom + QLatin1Char('/') + variantes.at(v)))
                    << backend << e.pageBarre << e.bouton << v;
        }
}

void TestPagesColonnes::valeurs() {
    QFETCH(QString, base);
    QFETCH(int, pageBarre);
    QFETCH(int, bouton);
    QFETCH(int, variante);
    QVERIFY(preparer(base));
    const TEntreeNavigation& entree = *EntreeNavigation(m_table, pageBarre, bouton);
    m_regle = reglesPages().value(entree.classe);
    m_variante = variante;
    TRegle& regle = m_regle;
    if (regle.colonnesDe)
        regle.colonnes = regle.colonnesDe(variante);
    TServiceMessagesScripte& messages = m_ctx->messages();

    QPointer<TfOptGenericForm> page = ouvrir(pageBarre, bouton);
    QVERIFY(page);
    if (regle.choisirLigne)
        regle.choisirLigne(*page);
    QStringList cles;
    for (QWidget* w : controlesModifiables(*page, regle.ecartes)) {
        QVERIFY2(!w->objectName().isEmpty(),
                 qPrintable(QStringLiteral("contrôle modifiable sans objectName : ") +
                            QString::fromLatin1(w->metaObject()->className())));
        cles << cleControle(*page, w);
    }
    if (cles.isEmpty())
        QSKIP("La page n'a aucun contrôle modifiable.");
    qInfo().noquote() << "Contrôles :" << cles.join(QStringLiteral(", "));

    // Round 0 changes every control; rounds 1 and after give the boxes the bits of their rank.
    int tours = 1;
    while ((1 << (tours - 1)) <= cles.size())
        ++tours;
    QStringList questions;
    QStringList tablesEcrites;
    for (int r = 0; r < tours; ++r) {
        QHash<QString, QVariant> charges;
        for (const QString& cle : std::as_const(cles)) {
            QWidget* w = trouverControle(*page, cle);
            QVERIFY2(w, qPrintable(cle));
            charges.insert(cle, valeur(w));
        }
        for (int i = 0; i < cles.size(); ++i) {
            QWidget* w = trouverControle(*page, cles.at(i));
            MontrerOnglet(w);
            // A list that an earlier change filled again has no row chosen: the user chooses
            // one before typing in the fields that edit it.
            choisirPremieresLignes(*page, false);
            if (!w->isEnabled() || !w->isVisibleTo(page))
                continue;
            const qsizetype avant = messages.textes().size();
            poser(w, r, i, regle);
            if (messages.textes().size() > avant)
                questions << cles.at(i) + QStringLiteral(" : ") + messages.textes().last();
            // Controls that this change made available (a box that enables its field) join.
            if (r == 0)
                for (QWidget* nouveau : controlesModifiables(*page, regle.ecartes))
                    if (const QString cle = cleControle(*page, nouveau); !cles.contains(cle)) {
                        cles << cle;
                        charges.insert(cle, valeur(nouveau));
                    }
        }
        if (regle.avantApplication)
            regle.avantApplication(*page, r);
        QHash<QString, QVariant> attendus;
        QStringList inchanges;
        for (const QString& cle : std::as_const(cles)) {
            QWidget* w = trouverControle(*page, cle);
            // A control that another one disabled is not kept as it was typed.
            if (!w->isEnabled())
                continue;
            attendus.insert(cle, valeur(w));
            // Of a group of radio buttons, one changes.
            if (r == 0 && valeur(w) == charges.value(cle) && !qobject_cast<QRadioButton*>(w))
                inchanges << cle;
        }
        for (const QStringList& groupe : std::as_const(regle.groupes)) {
            bool change = false;
            for (const QString& cle : groupe)
                change = change || !inchanges.contains(cle);
            if (change)
                for (const QString& cle : groupe)
                    inchanges.removeAll(cle);
        }
        if (r == 0) {
            QVERIFY2(inchanges.isEmpty(),
                     qPrintable(QStringLiteral("Contrôles que l'essai n'a pas changés : ") +
                                inchanges.join(QStringLiteral(", "))));
            QVERIFY2(page->bExAppliquer->isEnabled(), "\"&Appliquer\" reste grisé.");
        }
        if (regle.ajuster)
            regle.ajuster(*page, attendus);
        QHash<QString, QString> resumes;
        for (auto it = regle.resumes.cbegin(); it != regle.resumes.cend(); ++it)
            resumes.insert(it.key(), it.value()(*page));
        const QString ligne = regle.cleLigne ? regle.cleLigne(*page) : QString();
        TCConnexion& cnx = m_base->connexion();
        const int dernier = dernierHistorique(cnx);
        QHash<QString, TInstantane> avant;
        for (const QString& table : std::as_const(tablesEcrites))
            avant.insert(table, instantane(cnx, table));
        const QString ecran = page->windowTitle();
        if (page->bExAppliquer->isEnabled())
            page->bExAppliquer->click();
        QVERIFY2(messages.erreurs.isEmpty(),
                 qPrintable(QStringLiteral("Tour %1, erreur : ").arg(r) +
                            messages.erreurs.value(0).texte));
        const QList<TLigneHistorique> notees = historiqueDepuis(cnx, dernier);
        // The tables the page wrote are read before its next apply.
        for (const TLigneHistorique& l : notees)
            if (l.operation != QLatin1String("R") && !tablesEcrites.contains(l.table))
                tablesEcrites << l.table;
        const QStringList ecartsNotes = ecartsHistorique(cnx, notees, avant, ecran);
        QVERIFY2(ecartsNotes.isEmpty(), qPrintable(QStringLiteral("Tour %1, historique : ").arg(r) +
                                                   ecartsNotes.join(QStringLiteral(" ; "))));
        QVERIFY2(!page->Modifie(), qPrintable(QStringLiteral("Tour %1 : la page reste modifiée "
                                                             "après \"&Appliquer\" (%2)")
                                                  .arg(r)
                                                  .arg(messages.textes().join(" | "))));
        messages.vider();

        QVERIFY(rouvrir(page, pageBarre, bouton));
        if (regle.rechoisir)
            regle.rechoisir(*page, ligne);
        QStringList ecarts;
        for (auto it = attendus.cbegin(); it != attendus.cend(); ++it) {
            QWidget* w = trouverControle(*page, it.key());
            const QVariant montre = w ? valeur(w) : QVariant();
            if (montre != it.value())
                ecarts << QStringLiteral("%1 montre « %2 » au lieu de « %3 »")
                              .arg(it.key(), texte(montre), texte(it.value()));
        }
        for (auto it = resumes.cbegin(); it != resumes.cend(); ++it)
            if (const QString montre = regle.resumes.value(it.key())(*page); montre != it.value())
                ecarts << QStringLiteral("%1 montre « %2 » au lieu de « %3 »")
                              .arg(it.key(), montre, it.value());
        ecarts.sort();
        QVERIFY2(ecarts.isEmpty(), qPrintable(QStringLiteral("Tour %1 : ").arg(r) +
                                              ecarts.join(QStringLiteral(" ; "))));
        for (const TColonne& c : regle.colonnes) {
            QWidget* w = trouverControle(*page, c.controle);
            QVERIFY2(w, qPrintable(QStringLiteral("contrôle absent : ") + c.controle));
            const QString lu = lireValeur(m_base->connexion(), c.sql, c.cle(*page));
            // An empty text may be stored as NULL, which every reader takes as empty.
            if (lu != c.forme(w) && !(lu == QLatin1String("<nul>") && c.forme(w).isEmpty()) &&
                !memeNombre(lu, c.forme(w)) && !memeListe(lu, c.forme(w)))
                ecarts << QStringLiteral("%1 : la base tient « %2 » au lieu de « %3 » (%4)")
                              .arg(c.controle, lu, c.forme(w), c.sql);
        }
        QVERIFY2(ecarts.isEmpty(), qPrintable(QStringLiteral("Tour %1 : ").arg(r) +
                                              ecarts.join(QStringLiteral(" ; "))));
    }
    if (!questions.isEmpty())
        qInfo().noquote() << "Questions posées :" << questions.join(QStringLiteral(" | "));
}

// ---- Moves ------------------------------------------------------------------------------------

namespace {
bool boutonDeplacement(const QString& nom, int& sens) {
    static const QRegularExpression bas(QStringLiteral("(Down|Descendre)"));
    static const QRegularExpression haut(QStringLiteral("(Up|Monter)$|(Up|Monter)[A-Z]"));
    if (bas.match(nom).hasMatch())
        sens = 1;
    else if (haut.match(nom).hasMatch())
        sens = -1;
    else
        return false;
    return true;
}

// The list a move button acts on: the nearest list around it.
QAbstractItemView* listeDe(QWidget* bouton) {
    for (QWidget* p = bouton->parentWidget(); p; p = p->parentWidget()) {
        const QList<QAbstractItemView*> listes = p->findChildren<QAbstractItemView*>();
        for (QAbstractItemView* v : listes)
            if (!v->objectName().isEmpty() && !qobject_cast<QComboBox*>(v->parentWidget()))
                return v;
    }
    return nullptr;
}

QStringList ordre(const QAbstractItemView* v) {
    QStringList lignes;
    for (int i = 0; i < v->model()->rowCount(); ++i)
        lignes << v->model()->index(i, 0).data().toString();
    return lignes;
}
} // namespace

void TestPagesColonnes::deplacements_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("pageBarre");
    QTest::addColumn<int>("bouton");
    QTest::addColumn<int>("variante");
    QTest::addColumn<QString>("deplacement");
    // The move buttons of each page; on the reference tables, those of the sheet shown.
    const auto boutons = [](const QString& classe, int variante) -> QStringList {
        if (classe == QLatin1String("TfOptComptaGlobal"))
            return {QStringLiteral("bDown"), QStringLiteral("bUp"), QStringLiteral("bBanqueDown"),
                    QStringLiteral("bBanqueUp")};
        if (classe == QLatin1String("TfOptListePatient"))
            return {QStringLiteral("bModeleDescendre"), QStringLiteral("bModeleMonter"),
                    QStringLiteral("bDetailDescendre"), QStringLiteral("bDetailMonter")};
        if (classe == QLatin1String("TfOptTelephone") ||
            classe == QLatin1String("TfOptConsultation"))
            return {QStringLiteral("bDescendre"), QStringLiteral("bMonter")};
        if (classe != QLatin1String("TfOptTablesReferences"))
            return {};
        const QString feuille = reglesPages().value(classe).variantes.value(variante);
        if (feuille == QStringLiteral("Villes"))
            return {};
        if (feuille == QStringLiteral("Civilités"))
            return {QStringLiteral("bDescendreCiv"), QStringLiteral("bMonterCiv")};
        return {QStringLiteral("bDescendre"), QStringLiteral("bMonter")};
    };
    for (const QString& backend : BasesTest::disponibles())
        for (const TEntreeNavigation& e : std::as_const(m_table)) {
            const QStringList variantes = reglesPages().value(e.classe).variantes;
            for (int v = variantes.isEmpty() ? -1 : 0; v < variantes.size(); ++v)
                for (const QString& b : boutons(e.classe, v)) {
                    QString nom = backend + QLatin1Char('/') + e.classe + QLatin1Char('/');
                    if (v >= 0)
                        nom += variantes.at(v) + QLatin1Char('/');
                    QTest::newRow(qPrintable(nom + b))
                        << backend << e.pageBarre << e.bouton << v << b;
                }
        }
}

void TestPagesColonnes::deplacements() {
    QFETCH(QString, base);
    QFETCH(int, pageBarre);
    QFETCH(int, bouton);
    QFETCH(int, variante);
    QFETCH(QString, deplacement);
    QVERIFY(preparer(base));
    m_regle = reglesPages().value(EntreeNavigation(m_table, pageBarre, bouton)->classe);
    m_variante = variante;
    QPointer<TfOptGenericForm> page = ouvrir(pageBarre, bouton);
    QVERIFY(page);
    if (m_regle.preparerDeplacement) {
        m_regle.preparerDeplacement(*page, m_ctx->messages());
        page->bExAppliquer->click();
        QVERIFY2(m_ctx->messages().erreurs.isEmpty(),
                 qPrintable(m_ctx->messages().erreurs.value(0).texte));
        m_ctx->messages().vider();
        QVERIFY(rouvrir(page, pageBarre, bouton));
    }
    QList<QAbstractButton*> candidats;
    for (QAbstractButton* b : page->Contenu()->findChildren<QAbstractButton*>())
        if (b->objectName() == deplacement)
            candidats << b;
    QVERIFY2(!candidats.isEmpty(), qPrintable(deplacement));
    int sens = 0;
    QVERIFY(boutonDeplacement(deplacement, sens));
    int essais = 0;
    for (int k = 0; k < candidats.size(); ++k) {
        QAbstractButton* b = page->Contenu()->findChildren<QAbstractButton*>(deplacement).value(k);
        QVERIFY(b);
        MontrerOnglet(b);
        QAbstractItemView* liste = listeDe(b);
        QVERIFY2(liste, qPrintable(deplacement));
        if (!b->isVisibleTo(page) || !liste->model() || liste->model()->rowCount() < 2)
            continue;
        // Two neighbours that read differently (rows may share a label), the first of them
        // going down or the second up: in both cases a move the list shows.
        const QStringList lignes = ordre(liste);
        int voisine = 0;
        while (voisine + 1 < lignes.size() && lignes.at(voisine) == lignes.at(voisine + 1))
            ++voisine;
        if (voisine + 1 >= lignes.size())
            continue;
        ++essais;
        liste->setCurrentIndex(liste->model()->index(sens > 0 ? voisine : voisine + 1, 0));
        // Whatever choosing a row does, the move alone must make the page modified.
        if (page->bExAppliquer->isEnabled())
            page->bExAppliquer->click();
        QVERIFY(!page->bExAppliquer->isEnabled());
        const QStringList avant = ordre(liste);
        b->click();
        const QStringList apres = ordre(liste);
        QVERIFY2(apres != avant, qPrintable(deplacement + QStringLiteral(" ne déplace rien")));
        QVERIFY2(page->bExAppliquer->isEnabled(),
                 qPrintable(deplacement + QStringLiteral(" seul laisse \"&Appliquer\" grisé")));
        page->bExAppliquer->click();
        QVERIFY2(m_ctx->messages().erreurs.isEmpty(),
                 qPrintable(m_ctx->messages().erreurs.value(0).texte));
        const QString nomListe = liste->objectName();
        QVERIFY(rouvrir(page, pageBarre, bouton));
        b = page->Contenu()->findChildren<QAbstractButton*>(deplacement).value(k);
        MontrerOnglet(b);
        liste = listeDe(b);
        QVERIFY(liste);
        QCOMPARE(liste->objectName(), nomListe);
        QCOMPARE(ordre(liste), apres);
    }
    if (essais == 0)
        QSKIP("Aucune liste de deux lignes à cet endroit.");
}

// ---- History items, edited through dialogs ----------------------------------------------------

namespace {
// The key of the history item shown by a code label ("atcd n° 12 - libellé").
int codeAffiche(const QLabel* etiquette) {
    static const QRegularExpression code(QStringLiteral("^atcd n° (-?[0-9]+) - "));
    return code.match(etiquette->text()).captured(1).toInt();
}

// Chooses the row of a list that shows the text; false when none does.
bool choisirLigne(QAbstractItemView* liste, const QString& texte) {
    for (int i = 0; i < liste->model()->rowCount(); ++i)
        if (liste->model()->index(i, 0).data().toString() == texte) {
            liste->setCurrentIndex(liste->model()->index(i, 0));
            return true;
        }
    return false;
}
} // namespace

void TestPagesColonnes::antecedents_data() {
    QTest::addColumn<QString>("base");
    for (const QString& backend : BasesTest::disponibles())
        QTest::newRow(qPrintable(backend)) << backend;
}

// A history item used by exactly one patient: renamed, its label is stored; its deletion is
// refused with the count; put in a class, the assignment is stored and shown again.
void TestPagesColonnes::antecedents() {
    QFETCH(QString, base);
    QVERIFY(preparer(base));
    m_regle = TRegle();
    m_variante = -1;
    const TEntreeNavigation* entree = nullptr;
    for (const TEntreeNavigation& e : std::as_const(m_table))
        if (e.classe == QLatin1String("TfOptAntecedent"))
            entree = &e;
    QVERIFY(entree);
    TCConnexion& cnx = m_base->connexion();
    TServiceMessagesScripte& messages = m_ctx->messages();
    QPointer<TfOptGenericForm> page = ouvrir(entree->pageBarre, entree->bouton);
    QVERIFY(page);
    const auto ouvrirGestion = [&page] {
        page->findChild<QAbstractButton*>(QStringLiteral("bUnLock"))->click();
        return page->findChild<QListView*>(QStringLiteral("lstDivers"));
    };
    QListView* divers = ouvrirGestion();
    auto* code = page->findChild<QLabel*>(QStringLiteral("lblCodeRight"));

    // An item no patient has yet, given to one patient.
    int antecedent = 0;
    for (int i = 0; i < divers->model()->rowCount() && antecedent == 0; ++i) {
        divers->setCurrentIndex(divers->model()->index(i, 0));
        const int candidat = codeAffiche(code);
        if (candidat > 0 && lireValeur(cnx,
                                       QStringLiteral("SELECT count(*) FROM ANT_ANTECEDENT_PATIENT "
                                                      "WHERE code_antecedent = :a"),
                                       {{QStringLiteral(":a"), candidat}}) == QLatin1String("0"))
            antecedent = candidat;
    }
    QVERIFY2(antecedent > 0, "aucun antécédent sans patient parmi les non classés");
    // The practice's first patient; the other program's rows need no patient row to be counted.
    const int patient = std::max(
        lireValeur(cnx, QStringLiteral("SELECT min(code_patient) FROM GLB_PATIENT"), {}).toInt(),
        1);
    InsererAntecedentPatient(cnx, 990001, antecedent, patient);
    const TParametres cle = {{QStringLiteral(":a"), antecedent}};

    // Renamed, then applied: the label is in its row.
    const QString libelle = QStringLiteral("Antécédent renommé");
    messages.saisies.enqueue({MsgResultat::Ok, libelle});
    page->findChild<QAbstractButton*>(QStringLiteral("bAtcdRenommer"))->click();
    QVERIFY(page->bExAppliquer->isEnabled());
    page->bExAppliquer->click();
    QVERIFY2(messages.erreurs.isEmpty(), qPrintable(messages.erreurs.value(0).texte));
    QCOMPARE(lireValeur(cnx,
                        QStringLiteral("SELECT libelle FROM ANT_ANTECEDENT WHERE "
                                       "code_antecedent = :a"),
                        cle),
             libelle);
    messages.vider();

    // Its deletion is refused: one patient has it.
    QVERIFY(choisirLigne(divers, libelle));
    page->findChild<QAbstractButton*>(QStringLiteral("bAtcdSupprimer"))->click();
    QCOMPARE(messages.textes(),
             QStringList{QStringLiteral("Cet antécédent (Antécédent renommé) st affecté à 1 "
                                        "patient(s).\r\nSa suppression est impossible.")});
    QCOMPARE(lireValeur(cnx,
                        QStringLiteral("SELECT count(*) FROM ANT_ANTECEDENT WHERE "
                                       "code_antecedent = :a"),
                        cle),
             QStringLiteral("1"));
    messages.vider();

    // Put in the first class: the assignment row, and the class's list when shown again.
    auto* classes = page->findChild<QListWidget*>(QStringLiteral("lstClasses"));
    QVERIFY(classes->count() > 0);
    classes->setCurrentRow(0);
    const int classe = classes->item(0)->data(Qt::UserRole).toInt();
    const QString nomClasse = classes->item(0)->text();
    QVERIFY(choisirLigne(divers, libelle));
    page->findChild<QAbstractButton*>(QStringLiteral("bAssign"))->click();
    QVERIFY(page->bExAppliquer->isEnabled());
    page->bExAppliquer->click();
    QVERIFY2(messages.erreurs.isEmpty(), qPrintable(messages.erreurs.value(0).texte));
    QCOMPARE(lireValeur(cnx,
                        QStringLiteral("SELECT count(*) FROM ANT_TC_ANTECEDENT_CLASSE WHERE "
                                       "code_antecedent = :a AND code_classe = :k"),
                        {{QStringLiteral(":a"), antecedent}, {QStringLiteral(":k"), classe}}),
             QStringLiteral("1"));
    QVERIFY(rouvrir(page, entree->pageBarre, entree->bouton));
    classes = page->findChild<QListWidget*>(QStringLiteral("lstClasses"));
    const QList<QListWidgetItem*> trouvees = classes->findItems(nomClasse, Qt::MatchExactly);
    QVERIFY(!trouvees.isEmpty());
    classes->setCurrentItem(trouvees.first());
    auto* associes = page->findChild<QListView*>(QStringLiteral("lstAssocies"));
    QVERIFY2(choisirLigne(associes, libelle), "l'antécédent n'est pas dans sa classe");
    divers = page->findChild<QListView*>(QStringLiteral("lstDivers"));
    QVERIFY(!choisirLigne(divers, libelle));

    // Dragged back among the items of no class, as the view drops it: the drop alone enables
    // "&Appliquer", and the assignment is gone.
    QVERIFY(!page->bExAppliquer->isEnabled());
    std::unique_ptr<QMimeData> glisse(associes->model()->mimeData({associes->currentIndex()}));
    QVERIFY(glisse);
    QVERIFY(divers->model()->canDropMimeData(glisse.get(), Qt::MoveAction, -1, -1, {}));
    divers->model()->dropMimeData(glisse.get(), Qt::MoveAction, -1, -1, {});
    QVERIFY2(page->bExAppliquer->isEnabled(),
             "le glisser-déposer seul laisse \"&Appliquer\" grisé");
    page->bExAppliquer->click();
    QVERIFY2(messages.erreurs.isEmpty(), qPrintable(messages.erreurs.value(0).texte));
    QCOMPARE(lireValeur(cnx,
                        QStringLiteral("SELECT count(*) FROM ANT_TC_ANTECEDENT_CLASSE WHERE "
                                       "code_antecedent = :a AND code_classe = :k"),
                        {{QStringLiteral(":a"), antecedent}, {QStringLiteral(":k"), classe}}),
             QStringLiteral("0"));
    QVERIFY(rouvrir(page, entree->pageBarre, entree->bouton));
    QVERIFY2(choisirLigne(page->findChild<QListView*>(QStringLiteral("lstDivers")), libelle),
             "l'antécédent n'est pas revenu parmi les non classés");
}

QTEST_MAIN(TestPagesColonnes)
#include "tst_pagescolonnes.moc"
