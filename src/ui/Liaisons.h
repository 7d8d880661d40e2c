#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QAbstractSlider;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;

// One control of a page shown from a value of the page's data and written back into it.
class TLiaison {
public:
    virtual ~TLiaison() = default;
    virtual QWidget* controle() const = 0;
    // Data to control; the value shown becomes the reference of modifiee().
    virtual void afficher() = 0;
    // The control's value becomes the reference (what is shown is what is stored).
    virtual void retenir() = 0;
    // Control to data.
    virtual void ecrire() = 0;
    // The control no longer shows the reference value.
    virtual bool modifiee() const = 0;
};

// The bindings of a page. A bound control that the user changes emits changement(); whether the
// page is modified is derived from the difference between shown and reference values, so that
// changing a value back leaves the page unmodified.
class TLiaisons : public QObject {
    Q_OBJECT
public:
    explicit TLiaisons(QObject* parent = nullptr) : QObject(parent) {}

    void lier(QLineEdit* controle, std::function<QString()> lire,
              std::function<void(const QString&)> ecrire);
    // A memo: the data holds its text with CR LF line breaks (see MemoVersBase).
    void lier(QPlainTextEdit* controle, std::function<QString()> lire,
              std::function<void(const QString&)> ecrire);
    // A check box or a radio button.
    void lier(QAbstractButton* controle, std::function<bool()> lire,
              std::function<void(bool)> ecrire);
    void lier(QSpinBox* controle, std::function<int()> lire, std::function<void(int)> ecrire);
    // A slider (a value outside its range shows as the nearest bound).
    void lier(QAbstractSlider* controle, std::function<int()> lire,
              std::function<void(int)> ecrire);
    void lier(QDoubleSpinBox* controle, std::function<double()> lire,
              std::function<void(double)> ecrire);
    // A drop-down list whose entries carry an integer as item data: the entry whose data is the
    // value is selected (none when no entry has it).
    void lier(QComboBox* controle, std::function<int()> lire, std::function<void(int)> ecrire);

    void afficher();
    void retenir();
    void ecrire();
    bool modifiees() const;
    int count() const { return static_cast<int>(m_liaisons.size()); }
    TLiaison* at(int i) const { return m_liaisons.at(i).get(); }

Q_SIGNALS:
    void changement();

private:
    template <class W, class V, class Lire, class Ecrire>
    void lierControle(W* controle, Lire lire, Ecrire ecrire);

    std::vector<std::unique_ptr<TLiaison>> m_liaisons;
    bool m_affichage = false;
};
