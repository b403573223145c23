/*
 * Tests the rules for the name, prefix and count fields in `records`. Data-driven pairs cover
 * trimming, the select-all-on-focus range, typed-key filtering, leave-field validation,
 * numeric-text recognition, count conversion and key upper-casing, with exact message texts. Three
 * sweeps back up the example rows: every 16-bit code unit goes through the key filter, every
 * Windows-1252 byte goes through upper-casing, and 50000 seeded random texts are checked against
 * the numeric grammar written as a regular expression. The validators return a LeaveVerdict whose
 * messages decide whether focus stays in the field.
 */
#include "records/inputrules.h"

#include "records/windows1252.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <limits>

using records::KeyField;
using records::LeaveVerdict;
using records::Selection;
using namespace Qt::StringLiterals;

namespace {

// The message texts are compared exactly, so any change in wording must be made in the rules and
// here. For blank input NotNumeric comes before CountBlank.
const QString NotNumeric = u"Number of Records must be Numeric!"_s;
const QString CountBlank = u"Number of Records may not be blank!"_s;
const QString NotPositive = u"Number of Records to Add can't be less than or equal to zero."_s;
const QString NameBlank = u"Name may not be blank!"_s;
const QString FillInName = u"You gotta fill in the name."_s;
const QString PrefixNumber = u"Don't put numbers as a Prefix."_s;

// These are the bounds that CountFromText saturates to for numbers outside the int range, such as
// "1e400" or "-1e400".
constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

// Any text except "name" selects Prefix; the data rows use only "name" and "prefix".
KeyField fieldNamed(const QString &name)
{
    return name == "name" ? KeyField::Name : KeyField::Prefix;
}

} // namespace

class TestInputRules final : public QObject
{
    Q_OBJECT

private slots:
    void trimBlanks_data();
    void trimBlanks();
    void selectAllOnFocus_data();
    void selectAllOnFocus();
    void refusedKeys_data();
    void refusedKeys();
    void acceptedKeys_data();
    void acceptedKeys();
    void onlyTheTwelveCharactersAreRefused();
    void validateName_data();
    void validateName();
    void validatePrefix_data();
    void validatePrefix();
    void validateCount_data();
    void validateCount();
    void isNumericText_data();
    void isNumericText();
    void countFromText_data();
    void countFromText();
    void numericTextsAgreeWithGrammarAndConvert();
    void upperCaseForKey_data();
    void upperCaseForKey();
    void upperCaseKeepsEveryCodePageCharacterStorable();
};

void TestInputRules::trimBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    // Only the space character counts as a blank. Tabs, CR, LF and U+00A0 stay, unlike
    // QString::trimmed, which strips all whitespace.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks only") << "    " << "";
    QTest::newRow("blanks around") << "  a b  " << "a b";
    QTest::newRow("tabs stay") << "\t a \t" << "\t a \t";
    QTest::newRow("line breaks stay") << "\na\r" << "\na\r";
    QTest::newRow("no-break space stays") << u"\u00a0a"_s << u"\u00a0a"_s;
}

void TestInputRules::trimBlanks()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(records::TrimBlanks(text), trimmed);
}

void TestInputRules::selectAllOnFocus_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");

    // The selection is {start, length} over the whole raw text, blanks included, so "  2  " gives
    // {0, 5}.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("name prompt") << "Put the name here." << 18;
    QTest::newRow("retry text") << "Try Again" << 9;
    QTest::newRow("blanks around count") << "  2  " << 5;
}

void TestInputRules::selectAllOnFocus()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QCOMPARE(records::SelectAllOnFocus(text), (Selection{0, length}));
}

void TestInputRules::refusedKeys_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("length");

    // The code column is the UTF-16 value of the refused key, for example 32 for space and 45 for
    // '-'. The length column checks the message size: "No '-' allowed in the Name box." is 31
    // characters, the space message is 34, and the apostrophe message has no quotes around its
    // character, so it is 29.
    QTest::newRow("name: space") << "name" << 32 << "No spaces allowed in the Name box." << 34;
    QTest::newRow("name: hyphen") << "name" << 45 << "No '-' allowed in the Name box." << 31;
    QTest::newRow("name: full stop") << "name" << 46 << "No '.' allowed in the Name box." << 31;
    QTest::newRow("name: comma") << "name" << 44 << "No ',' allowed in the Name box." << 31;
    QTest::newRow("name: slash") << "name" << 47 << "No '/' allowed in the Name box." << 31;
    QTest::newRow("name: semicolon") << "name" << 59 << "No ';' allowed in the Name box." << 31;
    QTest::newRow("name: grave") << "name" << 96 << "No '`' allowed in the Name box." << 31;
    QTest::newRow("name: apostrophe") << "name" << 39 << "No ' allowed in the Name box." << 29;
    QTest::newRow("name: left bracket") << "name" << 91 << "No '[' allowed in the Name box." << 31;
    QTest::newRow("name: right bracket") << "name" << 93 << "No ']' allowed in the Name box." << 31;
    QTest::newRow("name: backslash") << "name" << 92 << "No '\\' allowed in the Name box." << 31;
    QTest::newRow("name: equals") << "name" << 61 << "No '=' allowed in the Name box." << 31;

    QTest::newRow("prefix: space") << "prefix" << 32 << "No spaces allowed as Prefix." << 28;
    QTest::newRow("prefix: hyphen") << "prefix" << 45 << "No '-' allowed as Prefix." << 25;
    QTest::newRow("prefix: full stop") << "prefix" << 46 << "No '.' allowed as Prefix." << 25;
    QTest::newRow("prefix: comma") << "prefix" << 44 << "No ',' allowed as Prefix." << 25;
    QTest::newRow("prefix: slash") << "prefix" << 47 << "No '/' allowed as Prefix." << 25;
    QTest::newRow("prefix: semicolon") << "prefix" << 59 << "No ';' allowed as Prefix." << 25;
    QTest::newRow("prefix: grave") << "prefix" << 96 << "No '`' allowed as Prefix." << 25;
    QTest::newRow("prefix: apostrophe") << "prefix" << 39 << "No ' allowed as Prefix." << 23;
    QTest::newRow("prefix: left bracket") << "prefix" << 91 << "No '[' allowed as Prefix." << 25;
    QTest::newRow("prefix: right bracket") << "prefix" << 93 << "No ']' allowed as Prefix." << 25;
    QTest::newRow("prefix: backslash") << "prefix" << 92 << "No '\\' allowed as Prefix." << 25;
    QTest::newRow("prefix: equals") << "prefix" << 61 << "No '=' allowed as Prefix." << 25;
}

void TestInputRules::refusedKeys()
{
    QFETCH(QString, field);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(int, length);

    // Each refusal also returns a replacement text together with a selection, and both are checked
    // after the message.
    const records::KeyVerdict verdict = records::FilterTypedKey(fieldNamed(field), char16_t(code));
    QVERIFY(!verdict.accepted);
    QCOMPARE(verdict.message, message);
    QCOMPARE(verdict.message.size(), length);
    QCOMPARE(verdict.replacement, "Try Again");
    // {0, 9} spans all nine characters of "Try Again", the replacement text.
    QCOMPARE(verdict.selection, (Selection{0, 9}));
}

void TestInputRules::acceptedKeys_data()
{
    QTest::addColumn<int>("code");

    // Looping over a u"" literal also visits its terminating null, so code 0 is skipped. Each row
    // is named by its hex value, for example U+005F for '_'.
    for (const char16_t code : u"_!?\"+09aZzé~()*&^%$#@<>|{}:\t") {
        if (code != 0)
            QTest::addRow("U+%04X", unsigned(code)) << int(code);
    }
    // These look like refused characters but are other code points. Only the exact ASCII
    // characters are refused.
    QTest::newRow("en dash") << 0x2013;
    QTest::newRow("curly apostrophe") << 0x2019;
    QTest::newRow("fullwidth hyphen") << 0xff0d;
}

void TestInputRules::acceptedKeys()
{
    QFETCH(int, code);

    for (const KeyField field : {KeyField::Name, KeyField::Prefix}) {
        const records::KeyVerdict verdict = records::FilterTypedKey(field, char16_t(code));
        QVERIFY(verdict.accepted);
        QVERIFY(verdict.message.isEmpty());
        QVERIFY(verdict.replacement.isEmpty());
    }
}

void TestInputRules::onlyTheTwelveCharactersAreRefused()
{
    // These twelve characters match the twelve refused rows per field in refusedKeys_data.
    const QString refused = u" -.,/;`'[]\\="_s;
    // Every 16-bit value is checked, surrogates included, for both fields. A failure is reported
    // as four hex digits, so 45 appears as "002d".
    for (int code = 0; code <= 0xffff; ++code) {
        const bool expected = !refused.contains(QChar(code));
        if (records::FilterTypedKey(KeyField::Name, char16_t(code)).accepted != expected
            || records::FilterTypedKey(KeyField::Prefix, char16_t(code)).accepted != expected)
            QFAIL(qPrintable(u"wrong verdict for U+%1"_s.arg(code, 4, 16, QChar(u'0'))));
    }
}

void TestInputRules::validateName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("messages");

    // Blank text, or only spaces, gives NameBlank. The retry and prompt texts give FillInName only
    // after blanks are trimmed and only on an exact, case-sensitive match, full stop included.
    QTest::newRow("empty") << "" << QStringList{NameBlank};
    QTest::newRow("blanks only") << "   " << QStringList{NameBlank};
    QTest::newRow("retry text") << "Try Again" << QStringList{FillInName};
    QTest::newRow("retry text with blanks") << "  Try Again " << QStringList{FillInName};
    QTest::newRow("prompt text") << "Put the name here." << QStringList{FillInName};
    QTest::newRow("prompt text with blanks") << " Put the name here.  " << QStringList{FillInName};
    QTest::newRow("retry text, lower case") << "try again" << QStringList();
    QTest::newRow("retry text, upper case") << "TRY AGAIN" << QStringList();
    QTest::newRow("prompt without full stop") << "Put the name here" << QStringList();
    QTest::newRow("plain name") << "Bob" << QStringList();
    QTest::newRow("digits and signs") << "b0b_!?" << QStringList();
    // A tab is not a blank for TrimBlanks, so "\t" counts as a name.
    QTest::newRow("tab only") << "\t" << QStringList();
    // ValidateName does not repeat the typed-key filter, so pasted "a-b c" passes here.
    QTest::newRow("pasted forbidden characters") << "a-b c" << QStringList();
}

void TestInputRules::validateName()
{
    QFETCH(QString, text);
    QFETCH(QStringList, messages);

    const LeaveVerdict verdict = records::ValidateName(text);
    QCOMPARE(verdict.messages, messages);
    // keepFocus() must be true exactly when there is at least one message. Names never ask for the
    // text to be selected after a message.
    QCOMPARE(verdict.keepFocus(), !messages.isEmpty());
    QVERIFY(!verdict.selectAllAfterMessage);
}

void TestInputRules::validatePrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");

    // A prefix is refused exactly when the whole trimmed text is numeric in IsNumericText's
    // grammar. A leading digit alone ("1A"), hexadecimal and a lone point are all allowed.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("letters") << "A" << false;
    QTest::newRow("letter then digits") << "A12" << false;
    QTest::newRow("digit then letter") << "1A" << false;
    QTest::newRow("retry text") << "Try Again" << false;
    QTest::newRow("hexadecimal") << "0x10" << false;
    QTest::newRow("lone full stop") << "." << false;
    QTest::newRow("digits") << "12" << true;
    QTest::newRow("leading zeros") << "007" << true;
    QTest::newRow("exponent") << "1E5" << true;
    QTest::newRow("lower-case exponent") << "1e3" << true;
    QTest::newRow("blanks around digits") << " 12 " << true;
    QTest::newRow("signed") << "-1" << true;
    QTest::newRow("decimal") << "1.5" << true;
}

void TestInputRules::validatePrefix()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);

    const LeaveVerdict verdict = records::ValidatePrefix(text);
    QCOMPARE(verdict.messages, refused ? QStringList{PrefixNumber} : QStringList());
    QCOMPARE(verdict.keepFocus(), refused);
    QVERIFY(!verdict.selectAllAfterMessage);
}

void TestInputRules::validateCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("messages");

    // Blank text gets both messages in this order. Text that is not numeric gets only NotNumeric,
    // and a tab is not trimmed, so "\t2" counts as not numeric.
    QTest::newRow("empty") << "" << QStringList{NotNumeric, CountBlank};
    QTest::newRow("blanks only") << "   " << QStringList{NotNumeric, CountBlank};
    QTest::newRow("letters") << "abc" << QStringList{NotNumeric};
    QTest::newRow("trailing sign") << "2-" << QStringList{NotNumeric};
    QTest::newRow("thousands separator") << "1,000" << QStringList{NotNumeric};
    QTest::newRow("tab before") << "\t2" << QStringList{NotNumeric};
    // Positivity is judged on the value before rounding: "0", "-0" and "0.0" are refused while
    // "0.4" and "0.5" pass, even though they round to 0.
    QTest::newRow("zero") << "0" << QStringList{NotPositive};
    QTest::newRow("minus one") << "-1" << QStringList{NotPositive};
    QTest::newRow("zero point zero") << "0.0" << QStringList{NotPositive};
    QTest::newRow("minus zero") << "-0" << QStringList{NotPositive};
    QTest::newRow("negative exponent form") << "-1e3" << QStringList{NotPositive};
    QTest::newRow("blanks around two") << " 2 " << QStringList();
    QTest::newRow("three and a half") << "3.5" << QStringList();
    QTest::newRow("a half") << "0.5" << QStringList();
    QTest::newRow("less than a half") << "0.4" << QStringList();
    QTest::newRow("exponent") << "1e2" << QStringList();
    // Very large values pass; CountFromText saturates them to IntMax.
    QTest::newRow("huge") << "1e400" << QStringList();
    QTest::newRow("plus sign") << "+3" << QStringList();
}

void TestInputRules::validateCount()
{
    QFETCH(QString, text);
    QFETCH(QStringList, messages);

    const LeaveVerdict verdict = records::ValidateCount(text);
    QCOMPARE(verdict.messages, messages);
    QCOMPARE(verdict.keepFocus(), !messages.isEmpty());
    // Unlike the name and prefix fields, the count field always asks for its text to be selected
    // after a message.
    QVERIFY(verdict.selectAllAfterMessage);
    if (messages.isEmpty()) {
        const std::optional<int> count = records::CountFromText(text);
        QVERIFY(count.has_value());
        // The bound is >= 0, not > 0, because accepted texts such as "0.4" convert to 0.
        QVERIFY(*count >= 0);
    }
}

void TestInputRules::isNumericText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");

    // The grammar: optional spaces, an optional sign, digits with an optional point or a point
    // followed by digits, an optional exponent with an optional sign and required digits, then
    // optional spaces.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("digits") << "12" << true;
    QTest::newRow("blanks around") << " 2 " << true;
    QTest::newRow("minus") << "-1" << true;
    QTest::newRow("plus") << "+1" << true;
    QTest::newRow("decimal") << "1.5" << true;
    QTest::newRow("leading point") << ".5" << true;
    QTest::newRow("trailing point") << "1." << true;
    QTest::newRow("signed leading point") << "-.5" << true;
    QTest::newRow("lone point") << "." << false;
    QTest::newRow("exponent") << "1e3" << true;
    QTest::newRow("signed upper-case exponent") << "1E+5" << true;
    QTest::newRow("negative exponent") << "2.5e-3" << true;
    QTest::newRow("point before exponent") << "1.e1" << true;
    QTest::newRow("exponent with zeros") << "1e05" << true;
    QTest::newRow("exponent without digits") << "1e" << false;
    QTest::newRow("exponent sign without digits") << "1e+" << false;
    QTest::newRow("exponent without mantissa") << "e3" << false;
    QTest::newRow("point and exponent only") << ".e1" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("hexadecimal") << "0x10" << false;
    QTest::newRow("thousands separator") << "1,000" << false;
    QTest::newRow("tab before") << "\t2" << false;
    QTest::newRow("two signs") << "--1" << false;
    QTest::newRow("sign only") << "+" << false;
    QTest::newRow("fractional exponent") << "1e2.5" << false;
    QTest::newRow("blank inside") << "1 2" << false;
    QTest::newRow("blank before exponent") << "1 e2" << false;
    QTest::newRow("trailing sign") << "2-" << false;
    QTest::newRow("letter suffix") << "1d" << false;
    QTest::newRow("infinity") << "inf" << false;
    QTest::newRow("not a number") << "nan" << false;
    // Only ASCII digits and the plain space are recognised. A no-break space, a fullwidth digit or
    // an Arabic-Indic digit makes the text non-numeric, as do inf and nan.
    QTest::newRow("no-break space before") << u"\u00a01"_s << false;
    QTest::newRow("fullwidth digit") << u"\uff11"_s << false;
    QTest::newRow("arabic-indic digit") << u"\u0661"_s << false;
}

void TestInputRules::isNumericText()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(records::IsNumericText(text), numeric);
}

void TestInputRules::countFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<int>("count");

    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0, -2.5 gives -2.
    // Anything above a half rounds up, so 0.5000001 gives 1.
    QTest::newRow("two and a half") << "2.5" << true << 2;
    QTest::newRow("three and a half") << "3.5" << true << 4;
    QTest::newRow("a half") << "0.5" << true << 0;
    QTest::newRow("one and a half") << "1.5" << true << 2;
    QTest::newRow("minus two and a half") << "-2.5" << true << -2;
    QTest::newRow("minus three and a half") << "-3.5" << true << -4;
    QTest::newRow("just above a half") << "0.5000001" << true << 1;
    QTest::newRow("just below two and a half") << "2.4999" << true << 2;
    QTest::newRow("less than a half") << "0.4" << true << 0;
    QTest::newRow("exponent") << "1e2" << true << 100;
    QTest::newRow("signed upper-case exponent") << "1E+2" << true << 100;
    // 25e-1 is 2.5, which rounds to the even 2.
    QTest::newRow("negative exponent") << "25e-1" << true << 2;
    QTest::newRow("blanks around") << " 2 " << true << 2;
    QTest::newRow("plus") << "+3" << true << 3;
    QTest::newRow("trailing point") << "1." << true << 1;
    QTest::newRow("leading point") << ".5" << true << 0;
    QTest::newRow("largest int") << "2147483647" << true << IntMax;
    // Values outside the int range saturate: 2147483647.6 and 1e400 give IntMax, -1e400 gives
    // IntMin, and 1e-400 underflows to 0.
    QTest::newRow("past largest int") << "2147483647.6" << true << IntMax;
    QTest::newRow("smallest int") << "-2147483648" << true << IntMin;
    QTest::newRow("huge") << "1e400" << true << IntMax;
    QTest::newRow("hugely negative") << "-1e400" << true << IntMin;
    QTest::newRow("tiny") << "1e-400" << true << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("hexadecimal") << "0x10" << false << 0;
    QTest::newRow("thousands separator") << "1,000" << false << 0;
}

void TestInputRules::countFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, converts);
    QFETCH(int, count);

    const std::optional<int> result = records::CountFromText(text);
    QCOMPARE(result.has_value(), converts);
    // The count column is read only for rows that convert; the 0 in the other rows is a filler.
    if (converts)
        QCOMPARE(*result, count);
}

// Random texts over the characters that matter, against the grammar written as a
// regular expression; every numeric text converts, every accepted count is >= 0.
void TestInputRules::numericTextsAgreeWithGrammarAndConvert()
{
    // This expression must accept exactly the texts that IsNumericText accepts.
    static const QRegularExpression grammar(
            u"^ *[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)? *$"_s);
    // The comma and the x are there so that random texts also include rejected forms such as
    // "1,000" and "0x10".
    const QString alphabet = u" 0123456789.+-eE,x"_s;
    // The fixed seed makes every run test the same 50000 texts, so a reported text can be
    // reproduced. bounded(9) gives lengths 0 to 8.
    QRandomGenerator random(1402);
    int numericSeen = 0;
    for (int i = 0; i < 50000; ++i) {
        QString text;
        const int length = random.bounded(9);
        for (int c = 0; c < length; ++c)
            text += alphabet[random.bounded(int(alphabet.size()))];

        const bool numeric = records::IsNumericText(text);
        if (numeric != grammar.match(text).hasMatch())
            QFAIL(qPrintable(u"disagreement on \"%1\""_s.arg(text)));
        if (numeric != records::CountFromText(text).has_value())
            QFAIL(qPrintable(u"conversion disagrees on \"%1\""_s.arg(text)));
        // A prefix must be refused exactly when its text is numeric.
        if (records::ValidatePrefix(text).messages.isEmpty() == numeric)
            QFAIL(qPrintable(u"prefix rule disagrees on \"%1\""_s.arg(text)));
        if (records::ValidateCount(text).messages.isEmpty()) {
            // Because of the ||, CountFromText is dereferenced only when the text is numeric, and
            // the earlier check has already tied numeric texts to a converted value.
            if (!numeric || *records::CountFromText(text) < 0)
                QFAIL(qPrintable(u"accepted count \"%1\" gives no count"_s.arg(text)));
        }
        numericSeen += numeric;
    }
    // This requires that enough random texts were numeric for the numeric checks above to mean
    // something.
    QVERIFY(numericSeen > 1000);
}

void TestInputRules::upperCaseForKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");

    QTest::newRow("basic letters") << "bob_a1 x" << "BOB_A1 X";
    QTest::newRow("latin-1 letters") << u"ren\u00e9e \u00e0\u00f8"_s << u"REN\u00c9E \u00c0\u00d8"_s;
    // Characters whose capitals the code page cannot hold are left as they are: sharp s, the micro
    // sign and f with hook.
    QTest::newRow("sharp s stays") << u"stra\u00dfe"_s << u"STRA\u00dfE"_s;
    QTest::newRow("micro sign stays") << u"\u00b5a"_s << u"\u00b5A"_s;
    QTest::newRow("f with hook stays") << u"\u0192x"_s << u"\u0192X"_s;
    // ÿ goes to Ÿ, which Windows-1252 holds at 0x9F. The caron letters and oe also have capitals
    // in the code page.
    QTest::newRow("y diaeresis to its capital (0x9F)") << u"\u00ffves"_s << u"\u0178VES"_s;
    QTest::newRow("s and z caron, oe") << u"\u0161\u017e\u0153"_s << u"\u0160\u017d\u0152"_s;
    // Characters whose usual upper case falls outside Latin-1 still map to ASCII capitals: dotless
    // i gives I, and the fi ligature gives the two letters FI.
    QTest::newRow("dotless i to I") << u"\u0131van"_s << "IVAN";
    QTest::newRow("fi ligature to FI") << u"\ufb01n"_s << "FIN";
    // Text outside the code page is still upper-cased by Unicode rules. The emoji, a surrogate
    // pair, passes through unchanged.
    QTest::newRow("cyrillic upper-cased") << u"\u0431\u043e\u0431"_s << u"\u0411\u041e\u0411"_s;
    QTest::newRow("emoji unchanged") << u"a\U0001F600"_s << u"A\U0001F600"_s;
    QTest::newRow("blanks kept") << "  a  " << "  A  ";
    QTest::newRow("empty") << "" << "";
}

void TestInputRules::upperCaseForKey()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QCOMPARE(records::UpperCaseForKey(text), upper);
}

// Whatever a code-page character becomes, the code page still holds it, and it
// stays one character.
void TestInputRules::upperCaseKeepsEveryCodePageCharacterStorable()
{
    // Each of the 256 bytes is decoded to a character, then upper-cased. The result must be a
    // single character that the code page holds and that is either unchanged or equal to
    // QString::toUpper. A failure names the byte in hex.
    for (int byte = 0; byte < 256; ++byte) {
        const QChar c(records::FromWindows1252(uchar(byte)));
        const QString upper = records::UpperCaseForKey(QString(c));
        QCOMPARE(upper.size(), 1);
        QVERIFY2(records::InWindows1252(upper[0].unicode()), qPrintable(QString::number(byte, 16)));
        QVERIFY(upper == QString(c) || upper == QString(c).toUpper());
    }
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestInputRules)
#include "tst_inputrules.moc"
