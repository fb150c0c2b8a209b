/*
 * Exercises the registry's three lookups: classes by ancestry, objects by class name and
 * interfaces by id. Failures are compared by their exact Portuguese message, so rewording one in
 * the registry breaks these tests. Replacing an existing object or interface takes an explicit
 * flag, while a class gives way to its descendant without one.
 */
#include "RegistryTestTypes.h"

#include "core/AppRegistry.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Returns the message of the EError that f throws, or an empty string when nothing is thrown.
// Another exception type passes through and fails the test.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EError &e) {
        return e.message();
    }
    return {};
}

// Not a QObject, so it is registered through AddInterface with a shared_ptr. Its 3 tells it apart
// from the component's 7.
struct PlainPinger : IPinger
{
    int Ping() override { return 3; }
};

} // namespace

TEST(AppRegistry, DescendantRegisteredLaterReplacesItsAncestor)
{
    TAppRegistry r;
    r.Add(TFormLogin::staticMetaObject);
    r.Add(TDownloader::staticMetaObject);
    r.Add(TFormLoginOrbenta::staticMetaObject);
    EXPECT_EQ(r.GetClass(TFormLogin::staticMetaObject), &TFormLoginOrbenta::staticMetaObject);
    EXPECT_EQ(r.GetClass(TDownloader::staticMetaObject), &TDownloader::staticMetaObject);
    // Three classes were added but two entries remain, because TFormLoginOrbenta took over
    // TFormLogin's.
    EXPECT_EQ(r.ClassCount(), 2);
    // An ancestor registered after its descendant does not take the descendant's place.
    r.Add(TFormLogin::staticMetaObject);
    EXPECT_EQ(r.GetClass(TFormLoginOrbenta::staticMetaObject), &TFormLoginOrbenta::staticMetaObject);

    TAppRegistry empty;
    EXPECT_EQ(errorOf([&] { empty.GetClass(TFormLogin::staticMetaObject); }),
              QString::fromUtf8("Classe TFormLogin não registrada."));
}

TEST(AppRegistry, ObjectsByClassName)
{
    TAppRegistry r;
    QObject a, b;
    r.Add(TDownloader::staticMetaObject, &a);
    EXPECT_EQ(r.GetByClass(TDownloader::staticMetaObject), &a);
    EXPECT_EQ(errorOf([&] { r.Add(TDownloader::staticMetaObject, &b); }),
              QString::fromUtf8("Classe TDownloader já registrada."));
    // The final true allows the replacement that was refused just above.
    r.Add(TDownloader::staticMetaObject, &b, true);
    EXPECT_EQ(r.GetByClass(TDownloader::staticMetaObject), &b);
    EXPECT_EQ(r.FindByClass(TFormLogin::staticMetaObject), nullptr);
    EXPECT_EQ(errorOf([&] { r.GetByClass(TFormLogin::staticMetaObject); }),
              QString::fromUtf8("Classe TFormLogin não registrada."));
    r.Remove(&b);
    // Removing an unknown object throws, unlike removing an unknown interface id.
    EXPECT_EQ(errorOf([&] { r.Remove(&b); }), QString::fromUtf8("Objeto não encontrado."));
}

TEST(AppRegistry, InterfacesByIdFromComponentsAndReferences)
{
    TAppRegistry r;
    const QString iid = QString::fromLatin1(qobject_interface_iid<IPinger *>());
    EXPECT_EQ(errorOf([&] { r.Get<IPinger>(); }), QString::fromUtf8("Interface %1 não registrada.").arg(iid));

    // A plain QObject doesn't implement the interface, so it is refused at registration and not at
    // the first lookup.
    QObject notAPinger;
    EXPECT_EQ(errorOf([&] { r.Add(qobject_interface_iid<IPinger *>(), &notAPinger); }),
              QString::fromUtf8("Interface %1 não suportada pelo objeto sendo registrado.").arg(iid));

    TPingerComponent component;
    r.Add(qobject_interface_iid<IPinger *>(), &component);
    EXPECT_EQ(r.Get<IPinger>()->Ping(), 7);
    EXPECT_EQ(errorOf([&] { r.AddInterface<IPinger>(std::make_shared<PlainPinger>()); }),
              QString::fromUtf8("Interface %1 já registrada.").arg(iid));

    r.AddInterface<IPinger>(std::make_shared<PlainPinger>(), true);
    EXPECT_EQ(r.Get<IPinger>()->Ping(), 3);
    r.Remove(qobject_interface_iid<IPinger *>());
    EXPECT_FALSE(r.Has<IPinger>());
    r.Remove(qobject_interface_iid<IPinger *>()); // absent ids are ignored
}

TEST(AppRegistry, DestroyedComponentIsNoLongerFound)
{
    TAppRegistry r;
    {
        // The inner scope destroys the component while the registry lives on, and nothing calls
        // Remove.
        TPingerComponent component;
        r.Add(qobject_interface_iid<IPinger *>(), &component);
        EXPECT_TRUE(r.Has<IPinger>());
    }
    EXPECT_FALSE(r.Has<IPinger>());
    EXPECT_THROW(r.Get<IPinger>(), EError);
}
