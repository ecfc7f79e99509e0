#include "search/fetchsettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Settings with one value changed.
using Change = std::function<void(FetchSettings &)>;
} // namespace

Q_DECLARE_METATYPE(Change)

class TestFetchSettings : public QObject
{
    Q_OBJECT

private slots:
    void refusesValuesAtTheirField_data()
    {
        using namespace FetchSettingsKey;
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("key"); // empty: accepted
        const auto row = [](const char *name, Change change, const char *key) {
            QTest::newRow(name) << change << QString::fromLatin1(key);
        };
        row(
            "defaults", [](FetchSettings &) {}, "");
        row(
            "no pause", [](FetchSettings &s) { s.pacing.intervalMs = 0; }, "");
        row(
            "negative interval", [](FetchSettings &s) { s.pacing.intervalMs = -1; }, kInterval);
        row(
            "jitter over 100", [](FetchSettings &s) { s.pacing.jitterPercent = 101; }, kJitter);
        row(
            "no thread", [](FetchSettings &s) { s.pacing.maxLinesInFlight = 0; }, kThreads);
        row(
            "no retries", [](FetchSettings &s) { s.retries = 0; }, "");
        row(
            "negative retries", [](FetchSettings &s) { s.retries = -1; }, kRetries);
        row(
            "zero time-out", [](FetchSettings &s) { s.timeoutSeconds = 0; }, kTimeout);
        row(
            "empty agent", [](FetchSettings &s) { s.mobileAgent = QStringLiteral(" "); }, kMobileAgent);
        row(
            "agent with a line break",
            [](FetchSettings &s) { s.desktopAgent = QStringLiteral("a\r\nX-Injected: 1"); }, kDesktopAgent);
        row(
            "list without proxies", [](FetchSettings &s) { s.proxyMode = ProxyMode::List; }, kProxies);
        row(
            "socks with user",
            [](FetchSettings &s) {
                s.proxyMode = ProxyMode::List;
                s.proxies = QStringList{QStringLiteral("socks5h://u:p%40ss@proxy.example:1080")};
            },
            "");
    }

    void refusesValuesAtTheirField()
    {
        QFETCH(Change, change);
        QFETCH(QString, key);
        FetchSettings settings;
        change(settings);
        const QList<SettingsProblem> problems = validateFetchSettings(settings);
        QCOMPARE(problems.isEmpty() ? QString() : problems.first().key, key);
    }

    void readsProxyAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        QTest::newRow("http") << QStringLiteral("http://10.0.0.1:3128") << true;
        QTest::newRow("https with user") << QStringLiteral("https://user:secret@proxy.example:443") << true;
        QTest::newRow("socks5h") << QStringLiteral("socks5h://127.0.0.1:1080") << true;
        QTest::newRow("trailing slash") << QStringLiteral("http://proxy.example:8080/") << true;
        QTest::newRow("no scheme") << QStringLiteral("proxy.example:8080") << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://proxy.example:21") << false;
        QTest::newRow("socks5 resolving locally") << QStringLiteral("socks5://proxy.example:1080") << false;
        QTest::newRow("no port") << QStringLiteral("http://proxy.example") << false;
        QTest::newRow("no host") << QStringLiteral("http://:8080") << false;
        QTest::newRow("path") << QStringLiteral("http://proxy.example:8080/pac") << false;
        QTest::newRow("blank inside") << QStringLiteral("http://proxy example:8080") << false;
    }

    void readsProxyAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        QCOMPARE(proxyAddressProblem(address).isEmpty(), usable);
    }

    void savedSettingsReadBackAndRefusedOnesAreNeverStored()
    {
        QTemporaryDir dir;
        QSettings store(dir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
        FetchSettings settings;
        settings.pacing = {250, 0, 5};
        settings.retries = 0;
        settings.proxyMode = ProxyMode::List;
        settings.proxies = proxyLines(QStringLiteral(" http://a.example:1 \n\nsocks5h://b.example:2\n"));
        settings.insecure = true;
        settings.connectTimeoutSeconds = 3;
        settings.timeoutSeconds = 4;
        settings.linkTimeoutSeconds = 5;
        settings.desktopAgent = QStringLiteral("Desk/1");
        settings.mobileAgent = QStringLiteral("Mobile/1");
        QVERIFY(saveFetchSettings(store, settings));
        QCOMPARE(loadFetchSettings(store), settings);

        FetchSettings refused = settings;
        refused.pacing.intervalMs = -5;
        QVERIFY(!saveFetchSettings(store, refused));
        QCOMPARE(loadFetchSettings(store), settings);
    }

    // A file edited by hand: what cannot be used reads as the default.
    void unusableStoredValuesReadAsDefaults()
    {
        QTemporaryDir dir;
        QSettings store(dir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
        store.setValue(QLatin1String(FetchSettingsKey::kInterval), QStringLiteral("-3"));
        store.setValue(QLatin1String(FetchSettingsKey::kThreads), QStringLiteral("many"));
        store.setValue(QLatin1String(FetchSettingsKey::kProxyMode), QStringLiteral("list"));
        store.setValue(QLatin1String(FetchSettingsKey::kProxies), QStringList{QStringLiteral("nonsense")});
        QCOMPARE(loadFetchSettings(store), FetchSettings());
    }
};

QTEST_GUILESS_MAIN(TestFetchSettings)
#include "tst_fetchsettings.moc"
