/*
 * Binds form controls to data through a getter and a setter for each control. Each binding shows
 * the getter's value, keeps what the control then shows as its reference, and calls the setter
 * only when the control differs from that reference. TControle tells each kind of control how to
 * read, set and watch its value. TLiaisons keeps the bindings in order, emits changement on a user
 * change but not while afficher fills the controls, and applies afficher, retenir, ecrire and
 * modifiees to all of them.
 */
#include "ui/Liaisons.h"

#include "core/StrMan.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <limits>

namespace {
// How a kind of control shows a value of type V.
template <class W, class V> struct TControle;

template <> struct TControle<QLineEdit, QString> {
    static QString lire(const QLineEdit* w) { return w->text(); }
    static void poser(QLineEdit* w, const QString& v) { w->setText(v); }
    static auto signal() { return &QLineEdit::textChanged; }
};

// A memo holds a multi-line text of the database: its lines are read whatever their breaks and
// written back with CR LF, as the practice's other program reads them.
template <> struct TControle<QPlainTextEdit, QString> {
    static QString lire(const QPlainTextEdit* w) { return MemoVersBase(w->toPlainText()); }
    static void poser(QPlainTextEdit* w, const QString& v) { w->setPlainText(MemoDepuisBase(v)); }
    static auto signal() { return &QPlainTextEdit::textChanged; }
};

template <> struct TControle<QAbstractButton, bool> {
    static bool lire(const QAbstractButton* w) { return w->isChecked(); }
    static void poser(QAbstractButton* w, bool v) { w->setChecked(v); }
    static auto signal() { return &QAbstractButton::toggled; }
};

template <> struct TControle<QSpinBox, int> {
    static int lire(const QSpinBox* w) { return w->value(); }
    static void poser(QSpinBox* w, int v) { w->setValue(v); }
    static auto signal() { return &QSpinBox::valueChanged; }
};

template <> struct TControle<QAbstractSlider, int> {
    static int lire(const QAbstractSlider* w) { return w->value(); }
    static void poser(QAbstractSlider* w, int v) { w->setValue(v); }
    static auto signal() { return &QAbstractSlider::valueChanged; }
};

template <> struct TControle<QDoubleSpinBox, double> {
    static double lire(const QDoubleSpinBox* w) { return w->value(); }
    static void poser(QDoubleSpinBox* w, double v) { w->setValue(v); }
    static auto signal() { return &QDoubleSpinBox::valueChanged; }
};

// A combo box shows the entry carrying the value; with no such entry, nothing (and then its
// value is the reference's, so that showing it does not count as a change).
template <> struct TControle<QComboBox, int> {
    static int lire(const QComboBox* w) {
        // No selection reads as INT_MIN. If getter 7 has no entry, findData gives -1,
        // setCurrentIndex(-1) clears the selection, and both the reference and later reads are
        // INT_MIN.
        return w->currentIndex() < 0 ? std::numeric_limits<int>::min() : w->currentData().toInt();
    }
    static void poser(QComboBox* w, int v) { w->setCurrentIndex(w->findData(v)); }
    static auto signal() { return &QComboBox::currentIndexChanged; }
};

template <class W, class V> class TLiaisonControle : public TLiaison {
public:
    TLiaisonControle(W* w, std::function<V()> lire, std::function<void(const V&)> ecrire)
        : m_w(w), m_lire(std::move(lire)), m_ecrire(std::move(ecrire)) {}
    QWidget* controle() const override { return m_w; }
    void afficher() override {
        // The reference is read back from the control, not from m_lire, so a value the control
        // alters on display is not a change: a spin box with a maximum of 99 given 150 shows 99
        // and keeps 99.
        TControle<W, V>::poser(m_w, m_lire());
        retenir();
    }
    void retenir() override { m_reference = TControle<W, V>::lire(m_w); }
    void ecrire() override {
        // Untouched controls never call the setter.
        if (modifiee())
            m_ecrire(TControle<W, V>::lire(m_w));
    }
    // Compares with == against the last reference, doubles included.
    bool modifiee() const override { return TControle<W, V>::lire(m_w) != m_reference; }

private:
    W* m_w;
    std::function<V()> m_lire;
    std::function<void(const V&)> m_ecrire;
    // Value-initialised (0, false or an empty string) until the first afficher or retenir.
    V m_reference{};
};

} // namespace

template <class W, class V, class Lire, class Ecrire>
void TLiaisons::lierControle(W* w, Lire lire, Ecrire ecrire) {
    m_liaisons.push_back(std::make_unique<TLiaisonControle<W, V>>(
        w, std::move(lire), [ecrire = std::move(ecrire)](const V& v) { ecrire(v); }));
    // this is the context, so the connection ends with TLiaisons; m_affichage silences changement
    // while afficher sets the controls.
    connect(w, TControle<W, V>::signal(), this, [this] {
        if (!m_affichage)
            Q_EMIT changement();
    });
}

void TLiaisons::lier(QLineEdit* w, std::function<QString()> lire,
                     std::function<void(const QString&)> ecrire) {
    lierControle<QLineEdit, QString>(w, std::move(lire), std::move(ecrire));
}

void TLiaisons::lier(QPlainTextEdit* w, std::function<QString()> lire,
                     std::function<void(const QString&)> ecrire) {
    lierControle<QPlainTextEdit, QString>(w, std::move(lire), std::move(ecrire));
}

void TLiaisons::lier(QAbstractButton* w, std::function<bool()> lire,
                     std::function<void(bool)> ecrire) {
    lierControle<QAbstractButton, bool>(w, std::move(lire), std::move(ecrire));
}

void TLiaisons::lier(QSpinBox* w, std::function<int()> lire, std::function<void(int)> ecrire) {
    lierControle<QSpinBox, int>(w, std::move(lire), std::move(ecrire));
}

void TLiaisons::lier(QAbstractSlider* w, std::function<int()> lire,
                     std::function<void(int)> ecrire) {
    lierControle<QAbstractSlider, int>(w, std::move(lire), std::move(ecrire));
}

void TLiaisons::lier(QDoubleSpinBox* w, std::function<double()> lire,
                     std::function<void(double)> ecrire) {
    lierControle<QDoubleSpinBox, double>(w, std::move(lire), std::move(ecrire));
}

void TLiaisons::lier(QComboBox* w, std::function<int()> lire, std::function<void(int)> ecrire) {
    lierControle<QComboBox, int>(w, std::move(lire), std::move(ecrire));
}

void TLiaisons::afficher() {
    // True only around the loop, so the signals raised by setting the controls do not emit
    // changement.
    m_affichage = true;
    for (const auto& l : m_liaisons)
        l->afficher();
    m_affichage = false;
}

void TLiaisons::retenir() {
    // Called after saving, this makes the values shown the new reference, so modifiees turns
    // false.
    for (const auto& l : m_liaisons)
        l->retenir();
}

void TLiaisons::ecrire() {
    for (const auto& l : m_liaisons)
        l->ecrire();
}

bool TLiaisons::modifiees() const {
    // Stops at the first modified binding; with no bindings the answer is false.
    for (const auto& l : m_liaisons)
        if (l->modifiee())
            return true;
    return false;
}
