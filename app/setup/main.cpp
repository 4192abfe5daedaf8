// quillon-setup: makes a new Quillon installation.

#include "Installation.h"
#include "Installer.h"
#include "ReportBridge.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

// Turns the command line into an InstallOptions and hands it either to addCompany, when
// --add-company is set, or to createInstallation, never to both. The option values are checked
// before either call, so a value refused here stops the program before anything is made. The exit
// code is 0 on success, 2 for a value refused here and 1 when the called function reports an
// error.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillon-setup"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes a new Quillon installation: Config.ini, Database/Setup.db with the company and its first year, and "
        "the first year database. Without options it makes a default company for the current financial year in "
        "$QUILLON_HOME (else ~/.local/share/Quillon)."));
    parser.addHelpOption();
    const QCommandLineOption folder({QStringLiteral("d"), QStringLiteral("folder")},
                                    QStringLiteral("Installation folder."), QStringLiteral("path"));
    const QCommandLineOption name({QStringLiteral("n"), QStringLiteral("name")}, QStringLiteral("Company name."),
                                  QStringLiteral("text"));
    const QCommandLineOption code({QStringLiteral("c"), QStringLiteral("code")}, QStringLiteral("Company code."),
                                  QStringLiteral("text"));
    // May be given more than once: values() below collects each use in command-line order, while
    // value(), used for the other options, takes the last one given.
    const QCommandLineOption address(QStringLiteral("address"),
                                     QStringLiteral("An address line (up to four, in order)."), QStringLiteral("text"));
    const QCommandLineOption year({QStringLiteral("y"), QStringLiteral("year")},
                                  QStringLiteral("Financial year code, such as 2026-2027."), QStringLiteral("code"));
    const QCommandLineOption exchanges(
        QStringLiteral("exchanges"),
        QStringLiteral("Enabled exchanges as 11 letters T/F in the order NSE-FO BSE-FO NCDEX MCX BSE-EQ NSE-EQ "
                       "NSE-CD BSE-CD NSEL-EQ MCX-EQ MCX-FO (default TTTTTTTTFFF)."),
        QStringLiteral("letters"));
    const QCommandLineOption password(QStringLiteral("password-stdin"),
                                      QStringLiteral("Read a start-up password from the first line of standard input."));
    const QCommandLineOption remisier(QStringLiteral("remisier-sharing"), QStringLiteral("Turn remisier sharing on."));
    const QCommandLineOption wholeBill(
        QStringLiteral("whole-bill-cross-posting"),
        QStringLiteral("Turn whole-bill cross posting of remisier sharing on: a share posted through a cross-posting "
                       "account moves the client's whole bill to each beneficiary (off: the whole bill goes once to "
                       "the cross-posting account)."));
    const QCommandLineOption add(QStringLiteral("add-company"),
                                 QStringLiteral("Add a company profile, with its own first year, to the existing "
                                                "installation (up to nine companies)."));
    const QCommandLineOption bill(
        QStringLiteral("preprinted-bill"),
        QStringLiteral("Print this company's bills on its pre-printed stationery with this member: %1.")
            .arg(quillon::prePrintedBillMembers().join(QStringLiteral(", "))),
        QStringLiteral("member"));
    const QCommandLineOption contract(
        QStringLiteral("preprinted-contract"),
        QStringLiteral("Print this company's contract notes on its pre-printed stationery with this member: %1.")
            .arg(quillon::prePrintedContractMembers().join(QStringLiteral(", "))),
        QStringLiteral("member"));
    parser.addOptions({folder, name, code, address, year, exchanges, password, remisier, wholeBill, add, bill, contract});
    // Ends the program after printing the help for --help, and ends it with an error for an
    // unknown option or a missing value, so nothing below runs on a command line the parser could
    // not read.
    parser.process(app);

    // Warnings and errors go to standard error and results to standard output, so a script can
    // read one without the other. The text is buffered and comes out at the latest when err is
    // destroyed on return.
    QTextStream err(stderr);
    quillon::InstallOptions o;
    o.folder = parser.isSet(folder) ? parser.value(folder) : quillon::installationFolder();
    // An option that is not given leaves its member as InstallOptions sets it. The name is kept in
    // capitals, the code as typed.
    if (parser.isSet(name)) o.companyName = parser.value(name).toUpper();
    if (parser.isSet(code)) o.companyCode = parser.value(code);
    const QStringList lines = parser.values(address);
    // Must stay ahead of the loop below, which uses the line number as index into o.address: four
    // lines fill 0 to 3.
    if (lines.size() > 4) {
        err << "At most four address lines.\n";
        return 2;
    }
    for (int i = 0; i < lines.size(); ++i) o.address[i] = lines[i].toUpper();
    if (parser.isSet(year)) o.yearCode = parser.value(year);
    if (parser.isSet(exchanges)) {
        // Capitals come first, so ttttttttfff passes the check as TTTTTTTTFFF; ten letters, or a Y
        // among them, are refused.
        o.exchanges = parser.value(exchanges).toUpper();
        static const QRegularExpression re(QStringLiteral("^[TF]{11}$"));
        if (!re.match(o.exchanges).hasMatch()) {
            err << "--exchanges takes 11 letters T or F.\n";
            return 2;
        }
    }
    if (parser.isSet(password)) {
        // Read from standard input so the password never shows in a process list.
        QTextStream in(stdin);
        // Takes the first line only. A blank line and an input already at its end both give an
        // empty text, which brings a warning but does not stop a new installation.
        o.password = in.readLine();
        if (o.password.isEmpty() && !parser.isSet(add))
            err << "The start-up password read from standard input is empty: the installation will ask for no "
                   "password at start-up.\n";
    }
    // value() gives an empty text when the option was left out, so no isSet test is needed.
    o.prePrintedBill = parser.value(bill);
    o.prePrintedContract = parser.value(contract);
    o.remisierSharing = parser.isSet(remisier);
    o.wholeBillCrossPosting = parser.isSet(wholeBill);

    if (parser.isSet(add)) {
        // A new installation may go without a code, an added company may not.
        if (!parser.isSet(code)) {
            err << "--add-company needs the new company's --code.\n";
            return 2;
        }
        int number = 0;
        // Fills number as well as the result; number is printed only after r.ok has been tested.
        const quillon::InstallResult r = quillon::addCompany(o, QDate::currentDate(), &number);
        if (!r.ok) {
            err << r.error << '\n';
            return 1;
        }
        QTextStream(stdout) << "Company " << number << " added to " << o.folder << "\nYear database: "
                            << r.yearDatabasePath << '\n';
        return 0;
    }

    // A new installation holds one company: say which of its exchanges it
    // will not offer.
    if (parser.isSet(exchanges))
        if (const QString note = quillon::oneCompanyExchangeNote(o.exchanges); !note.isEmpty()) err << note << Qt::endl;
    // The exchange note above only informs: the installation goes ahead with o.exchanges as given.
    const quillon::InstallResult r = quillon::createInstallation(o, QDate::currentDate());
    if (!r.ok) {
        err << r.error << '\n';
        return 1;
    }
    QTextStream(stdout) << "Installation made in " << o.folder << "\nYear database: " << r.yearDatabasePath << '\n';
    return 0;
}
