/*
 * Maps three database tables to their field lists and keeps the in-memory catalogue of gateways
 * held by TCInterfaces. Charger appends every OPT_INTERFACE row, ordered by name, as an owned
 * item. The page then adds items, edits them, or marks them for deletion by negating their code.
 * Sauver writes the whole list in one ExecuterUnite call: it deletes the negative codes, stores
 * the others, then drops the deleted items from the list. libelleLu holds the name as read or last
 * saved, and LibelleSaisi compares against it to find the names the user typed.
 */
#include "gateways/CInterfaces.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {
// The columns given to Enregistrer. They are the fields assigner sets, without the key
// code_interface.
const QString kColonnesMaj = QStringLiteral(
    "libelle, mnemonique, type_interface, mode, champ_iup, champ_isp, implemente, options");

// Copies every editable field of the item into the table's current record. It is called from
// Enregistrer's callback, whatever that callback's bool argument is.
void assigner(TCTable& table, const TCInterfaceItem& it) {
    table.FieldByName(QStringLiteral("libelle")).SetAsString(it.libelle);
    table.FieldByName(QStringLiteral("mnemonique")).SetAsString(it.mnemonique);
    table.FieldByName(QStringLiteral("type_interface")).SetAsInteger(it.type_interface);
    table.FieldByName(QStringLiteral("mode")).SetAsInteger(it.mode);
    table.FieldByName(QStringLiteral("champ_iup")).SetAsString(it.champ_iup);
    table.FieldByName(QStringLiteral("champ_isp")).SetAsString(it.champ_isp);
    table.FieldByName(QStringLiteral("implemente")).SetAsString(it.implemente);
    table.FieldByName(QStringLiteral("options")).SetAsString(it.options);
}

// Nullable columns are read through the ...Ou accessors, which fall back to empty or 0. libelleLu
// starts equal to libelle, so a loaded gateway does not count as typed.
std::unique_ptr<TCInterfaceItem> lireItem(const TCRecordSet& rs) {
    auto it = std::make_unique<TCInterfaceItem>();
    it->code = rs.AsInteger(QStringLiteral("code_interface"));
    it->libelle = rs.AsStringOu(QStringLiteral("libelle"));
    it->libelleLu = it->libelle;
    it->mnemonique = rs.AsStringOu(QStringLiteral("mnemonique"));
    it->type_interface = rs.AsIntegerOu(QStringLiteral("type_interface"), 0);
    it->mode = rs.AsIntegerOu(QStringLiteral("mode"), 0);
    it->champ_iup = rs.AsStringOu(QStringLiteral("champ_iup"));
    it->champ_isp = rs.AsStringOu(QStringLiteral("champ_isp"));
    it->implemente = rs.AsStringOu(QStringLiteral("implemente"));
    it->options = rs.AsStringOu(QStringLiteral("options"));
    it->Options.clear();
    if (!it->options.isEmpty())
        it->Options = it->options.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    return it;
}
} // namespace

// Built once, on the first call. Position i is the caption for type_interface i.
const QStringList& TypesInterface() {
    static const QStringList types = {
        QStringLiteral("personnalisée"), QStringLiteral("Sigems"),
        QStringLiteral("TavService"),    QStringLiteral("Tups - SFTP"),
        QStringLiteral("Tups - Copie"),  QStringLiteral("Référence intercative"),
        QStringLiteral("Dopasys"),       QStringLiteral("eMed"),
        QStringLiteral("PlugIn Salvio"), QStringLiteral("Référence"),
    };
    return types;
}

// --- Mappings ----------------------------------------------------------------------------------

TCTOpt_Interface::TCTOpt_Interface(TCConnexion& connexion)
    : TCTable(QStringLiteral("OPT_INTERFACE"), connexion) {
    AddChamp(QStringLiteral("code_interface"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("libelle"), GenreChamp::TexteCourt, QString());
    AddChamp(QStringLiteral("mnemonique"), GenreChamp::TexteLong, QString());
    AddChamp(QStringLiteral("type_interface"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("mode"), GenreChamp::PetitEntier, 0);
    AddChamp(QStringLiteral("champ_iup"), GenreChamp::TexteLong, QString());
    AddChamp(QStringLiteral("champ_isp"), GenreChamp::TexteLong, QString());
    AddChamp(QStringLiteral("implemente"), GenreChamp::TexteCourt, QString());
    AddChamp(QStringLiteral("options"), GenreChamp::GrandTexte, QString());
    // Called once every column has been declared above.
    BuildDefaultInsertString();
}

TCTSig_Interface::TCTSig_Interface(TCConnexion& connexion)
    : TCTable(QStringLiteral("SIG_INTERFACE"), connexion) {
    AddChamp(QStringLiteral("code_sig_interface"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("code_patient"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("code_interface"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("identifiant"), GenreChamp::TexteCourt, QString());
    BuildDefaultInsertString();
}

TCTSig_Medecin::TCTSig_Medecin(TCConnexion& connexion)
    : TCTable(QStringLiteral("SIG_MEDECIN"), connexion) {
    AddChamp(QStringLiteral("code_sig_medecin"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("code_medecin"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("code_interface"), GenreChamp::Entier, 0);
    AddChamp(QStringLiteral("identifiant"), GenreChamp::TexteCourt, QString());
    AddChamp(QStringLiteral("mot_de_passe"), GenreChamp::TexteCourt, QString()).Secret = true;
    BuildDefaultInsertString();
}

// --- TCInterfaces ------------------------------------------------------------------------------

bool TCInterfaces::Charger(bool ownTransaction) {
    const QString lieu = QStringLiteral("TCInterfaces.Charger");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement des procédures de passerelles.\r\nDétails : "),
        ownTransaction, [this] {
            std::unique_ptr<TCRecordSet> rs;
            // No row: an empty catalogue.
            if (m_connexion.OpenRecordSet(
                    QStringLiteral("SELECT * FROM OPT_INTERFACE ORDER BY libelle"), rs))
                for (; !rs->Eof(); rs->Next())
                    m_items.push_back(lireItem(*rs));
            // The count goes from -1 to the list size, 0 included, which separates an empty loaded
            // catalogue from one never loaded.
            m_count = static_cast<int>(m_items.size());
        });
}

TCInterfaceItem* TCInterfaces::Ajouter(std::unique_ptr<TCInterfaceItem> item) {
    m_items.push_back(std::move(item));
    // Before a load the count stays -1, so TCPasserelles::Sauver still skips the gateways. Taille
    // reports the real size in either case.
    if (m_count >= 0)
        m_count = static_cast<int>(m_items.size());
    return m_items.back().get();
}

void TCInterfaces::Retirer(TCInterfaceItem* item) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        // Matches by pointer, so only that very item is erased. A pointer that is not in the list
        // changes nothing.
        if (it->get() != item)
            continue;
        m_items.erase(it);
        if (m_count >= 0)
            m_count = static_cast<int>(m_items.size());
        return;
    }
}

int TCInterfaces::NombreIdentifiants(int codeInterface) {
    return m_connexion.lookupInt(QStringLiteral("COUNT(*)"), QStringLiteral("SIG_INTERFACE"),
                                 QStringLiteral("code_interface = :code"),
                                 {qMakePair(QStringLiteral(":code"), QVariant(codeInterface))});
}

QString TCInterfaces::QuestionSuppression(const QString& libelle, int nombre) {
    QString question =
        QStringLiteral("Voulez-vous réellement supprimer cette passerelle ?\r\n") + libelle;
    // Example: nombre 3 gives "…utilisée par 3 identifiants de patients, qui seront conservés."; 1
    // gives the singular with "sera". With 0, only the first line is asked.
    if (nombre > 0)
        question += QStringLiteral("\r\nElle est utilisée par %1 identifiant%2 de patient%2, "
                                   "qui %3 conservé%2.")
                        .arg(QString::number(nombre), nombre > 1 ? QStringLiteral("s") : QString(),
                             nombre > 1 ? QStringLiteral("seront") : QStringLiteral("sera"));
    return question;
}

// A name the user has not changed is never questioned: the practice's other program may have
// stored two gateways under one name.
QStringList TCInterfaces::LibellesEnDouble() const {
    QStringList doublons;
    for (const auto& it : m_items) {
        // Items marked for deletion are skipped, and so are names unchanged since they were read.
        if (it->code < 0 || !it->LibelleSaisi())
            continue;
        // Trimmed and case-folded, so " Lab " and "lab" count as the same name.
        const QString cle = it->libelle.trimmed().toCaseFolded();
        for (const auto& autre : m_items)
            if (autre != it && autre->code >= 0 && autre->libelle.trimmed().toCaseFolded() == cle) {
                doublons << it->libelle.trimmed();
                break;
            }
    }
    // Two typed items with the same exact name would each add it; only one copy is kept.
    doublons.removeDuplicates();
    return doublons;
}

bool TCInterfaceItem::LibelleSaisi() const {
    // The comparison is on trimmed text, so adding or removing surrounding spaces is not a change.
    return code == 0 || libelle.trimmed() != libelleLu.trimmed();
}

bool TCInterfaces::Sauver(bool ownTransaction) {
    const QString lieu = QStringLiteral("TCInterfaces.Sauver");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la sauvegarde de la définition des interfaces\r\n"
                       "Détails : "),
        ownTransaction, [this] {
            TCTOpt_Interface table(m_connexion);
            for (const auto& it : m_items)
                ecrire(table, *it);
            // Deleted items leave the list only after every item has been written within the same
            // unit.
            retirerSupprimes();
            for (const auto& it : m_items)
                it->libelleLu = it->libelle;
        });
}

void TCInterfaces::ecrire(TCTOpt_Interface& table, TCInterfaceItem& item) {
    // A negative code is the stored key negated: code -12 deletes row 12.
    if (item.code < 0) {
        // The patients' identifiers keep their rows: they still load, without a gateway name.
        table.Delete(-item.code, false, false);
        return;
    }
    // A false result raises EErreur. That stops the loop in Sauver, so the items after this one
    // are not written in this unit.
    if (!table.Enregistrer(item.code, item.m_garde, kColonnesMaj,
                           [&](bool) { assigner(table, item); }))
        throw EErreur(
            QStringLiteral("Impossible de créer l'enregistrement dans la table OPT_INTERFACE"));
}

// The deleted gateways leave the list; a unit that rolls back puts them back in place.
void TCInterfaces::retirerSupprimes() {
    // The predicate selects the items marked for deletion (code < 0). The callback recomputes
    // m_count from the list, so the count matches whatever the list holds when
    // RetirerJusquAuRetourArriere calls it.
    RetirerJusquAuRetourArriere(
        m_connexion, m_garde, m_items, [](const TCInterfaceItem& i) { return i.code < 0; },
        [this] { m_count = static_cast<int>(m_items.size()); });
    m_count = static_cast<int>(m_items.size());
}
