// Arrays, objects, vectors, the hashtable, the string buffer and the boxed numbers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Osp/System/SystemTime.h"
#include "fmk/Enumeration.h"
#include "fmk/GnoArray.h"
#include "fmk/GnoObject.h"
#include "fmk/Hashtable.h"
#include "fmk/Integer.h"
#include "fmk/Short.h"
#include "fmk/StringBuffer.h"
#include "fmk/Vector.h"
#include "fmk/VectorEnumerator.h"
#include "fmk/VectorUtils.h"

using Osp::Base::String;

namespace {

// Takes a new string and gives its UTF-8 text, deleting it.
std::string take(String* s) {
    // A marker of its own keeps a null result apart from an empty string in the comparisons.
    if (!s) return "<null>";
    std::string text = s->ToUtf8();
    delete s;
    return text;
}

// The buffer's toString gives a new string each time, which take deletes. The buffer itself is
// left as it was, so a test can read it repeatedly.
std::string text(StringBuffer& sb) { return take(sb.toString()); }

// Counts its destructions, to show what the containers delete and what they leave alone.
struct Tracked : GnoObject {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    // Points to the test's own counter, which has to outlive the object because the destructor
    // writes to it.
    int* deaths;
};

// Equal to every other Named of the same name: the vector must call the argument's equals.
struct Named : GnoObject {
    explicit Named(int id) : id(id) {}
    // The cast gives null both for a null argument and for an object of another class, so neither
    // counts as equal.
    bool equals(GnoObject* other) override {
        auto* n = dynamic_cast<Named*>(other);
        return n && n->id == id;
    }
    int id;
};

} // namespace

TEST(GnoArray, TwoLevelArrayReleasesEveryInnerArray) {
    // 3 pointers (12 / 4) of 5 shorts each; ASan/LSan would flag a leak or a double free.
    auto** outer = static_cast<std::int16_t**>(newArrFunc(12, 10, 2, __FILE__, __LINE__));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(arrLen(outer), 3);
    // The flag in the header marks an array whose elements are arrays themselves. One call to
    // deleteArrFunc below then releases the rows along with the outer array.
    EXPECT_NE(arrHeader(outer) & ARR_MULTI_DIM, 0u);
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(arrLen(outer[i]), 5);
        for (int j = 0; j < 5; j++) EXPECT_EQ(outer[i][j], 0);
        // Writes to the last element of each row, so a row allocated too short would be caught by
        // ASan.
        outer[i][4] = static_cast<std::int16_t>(i);
    }
    deleteArrFunc(outer);
    deleteArrFunc(nullptr);
    // Sizes are given in bytes from the outermost level inwards, then the element size: 8 / 4 = 2
    // pointers, 12 / 4 = 3 pointers, 16 / 4 = 4 integers.
    auto*** cube = static_cast<std::int32_t***>(newArrFunc(8, 12, 16, 4, __FILE__, __LINE__));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(arrLen(cube), 2);
    EXPECT_EQ(arrLen(cube[1]), 3);
    EXPECT_EQ(arrLen(cube[1][2]), 4);
    deleteArrFunc(cube);
}

TEST(GnoArray, FailsTheNthAllocationFromNowOnce) {
    // The third allocation from now: the second row of a two-level array of three rows.
    // The half-made array is released (LSan would flag a leak) and null returned.
    failArrAllocAt(3);
    // The outer array is allocation 1, the first row 2 and the second row 3, which fails. The
    // failed attempt is counted too, and the third row is never tried, so the difference is
    // exactly 3.
    std::int64_t before = arrAllocCount();
    EXPECT_EQ(newArrFunc(12, 8, 4, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(arrAllocCount() - before, 3);
    // Once only: the same request now succeeds. failArrAllocAt(0) disarms.
    void* whole = newArrFunc(12, 8, 4, __FILE__, __LINE__);
    EXPECT_NE(whole, nullptr);
    deleteArrFunc(whole);
    failArrAllocAt(1);
    // Without this call the next allocation would be the one to fail, and newArr would return
    // null.
    failArrAllocAt(0);
    std::int32_t* one = newArr<std::int32_t>(1);
    EXPECT_NE(one, nullptr);
    deleteArrFunc(one);
}

TEST(GnoObject, IdentityAndText) {
    GnoObject a, b;
    EXPECT_TRUE(a.equals(&a));
    EXPECT_FALSE(a.equals(&b));
    EXPECT_FALSE(a.equals(nullptr));
    // The hash code depends on the object's identity, in step with the default equals.
    EXPECT_NE(a.hashCode(), b.hashCode());
    EXPECT_EQ(take(a.toString()), "object");
}

TEST(GnoObject, WaitWithTimeOutReturnsAndLeavesNoWaiter) {
    Osp::System::SystemTime::UseRealClock(); // the time-out needs a clock that moves
    GnoObject o;
    o.wait(5);
    EXPECT_FALSE(o.waiting);
    // The waiter list stays allocated after the time-out; only the entry is taken out of it.
    ASSERT_NE(o.waiters, nullptr);
    EXPECT_EQ(o.waiters->size(), 0);
    o.notify(); // nobody waits: nothing happens
    o.notifyAll();
}

TEST(GnoObject, NotifyReleasesTheFirstWaiterOnly) {
    GnoObject host, first, second;
    // Plays two waiting threads by hand: an entry in the waiter list together with a raised flag
    // is all that notify looks at, so the test needs no real threads.
    first.waiting = true;
    second.waiting = true;
    host.waiters = new Vector(); // owned by host
    host.waiters->addElement(&first);
    host.waiters->addElement(&second);
    host.notify();
    EXPECT_FALSE(first.waiting);
    EXPECT_TRUE(second.waiting);
    // The released waiter has also left the list. The second is still in it when the test ends and
    // is destroyed before host, which works because a Vector does not touch its elements when it
    // goes.
    EXPECT_EQ(host.waiters->size(), 1);
    host.notifyAll(); // does nothing
    EXPECT_TRUE(second.waiting);
}

TEST(Vector, GrowthFollowsStepOrDoubling) {
    struct Case {
        int initial, increment, adds;
        std::vector<int> capacities; // capacity after each add
    };
    // The new capacity is the larger of the minimum needed and the step, where increment 0 means
    // doubling. From 0, doubling gives 0, so the minimum of 1 wins and the series is 1, 2, 4, 8.
    // With an increment of 3, it runs 2, 5, 8.
    const Case cases[] = {
        {10, 0, 11, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20}},
        {0, 0, 5, {1, 2, 4, 4, 8}},
        {2, 3, 6, {2, 2, 5, 5, 5, 8}},
    };
    for (const Case& c : cases) {
        Vector v(c.initial, c.increment);
        GnoObject o;
        for (int i = 0; i < c.adds; i++) {
            // The same object is added each time: a vector accepts duplicates.
            v.addElement(&o);
            EXPECT_EQ(v.capacity(), c.capacities[i]) << "initial " << c.initial << " add " << i;
        }
        EXPECT_EQ(v.size(), c.adds);
    }
    Vector def;
    EXPECT_EQ(def.capacity(), 10);
    def.ensureCapacity(11); // doubling beats the minimum
    EXPECT_EQ(def.capacity(), 20);
    def.ensureCapacity(100); // the minimum beats doubling
    EXPECT_EQ(def.capacity(), 100);
    // A request below the present capacity changes nothing; this method does not shrink the array.
    def.ensureCapacity(5);
    EXPECT_EQ(def.capacity(), 100);
}

TEST(Vector, InsertRemoveKeepOrderAndClearFreedSlots) {
    GnoObject a, b, c, d;
    Vector v(2);
    v.addElement(&a);
    v.addElement(&c);
    // The array is full with a and c, so this call has to enlarge it and also move c one place up.
    v.insertElementAt(&b, 1); // grows while inserting
    // An index equal to the size is allowed and works like an append.
    v.insertElementAt(&d, 3); // at the end
    ASSERT_EQ(v.size(), 4);
    GnoObject* expected[] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; i++) EXPECT_EQ(v.elementAt(i), expected[i]);

    v.removeElementAt(0);
    EXPECT_EQ(v.size(), 3);
    EXPECT_EQ(v.firstElement(), &b);
    EXPECT_EQ(v.items[3], nullptr); // the freed last slot is null again
    v.setElementAt(&a, 2);
    EXPECT_EQ(v.lastElement(), &a);

    GnoObject* out[3] = {};
    // The target needs room for size() pointers. Three are copied here, although the array behind
    // the vector has four slots.
    v.copyInto(out);
    EXPECT_EQ(out[0], &b);
    EXPECT_EQ(out[1], &c);
    EXPECT_EQ(out[2], &a);
}

TEST(Vector, RemoveElementTakesOnlyTheFirstOccurrence) {
    GnoObject a, b, absent;
    Vector v;
    v.addElement(&a);
    v.addElement(&b);
    v.addElement(&a);
    EXPECT_FALSE(v.removeElement(&absent));
    EXPECT_EQ(v.size(), 3);
    // a stands at 0 and 2. The first goes, and the rest moves down to b, a.
    EXPECT_TRUE(v.removeElement(&a));
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v.elementAt(0), &b);
    EXPECT_EQ(v.elementAt(1), &a);
}

TEST(Vector, IndexOfMatchesNullSlotsAndUsesTheArgumentsEquals) {
    GnoObject plain, plainTwin;
    Named n1(1), n1twin(1), n2(2);
    Vector v;
    v.addElement(&plain);
    v.addElement(nullptr);
    v.addElement(&n1);
    v.addElement(nullptr);
    v.addElement(&n2);
    v.addElement(&n1);

    struct Case {
        GnoObject* obj;
        int first, last;
    };
    // The slots are plain, null, n1, null, n2, n1. The twin of n1 is therefore found first at 2
    // and last at 5, and null at 1 and 3.
    const Case cases[] = {
        {nullptr, 1, 3}, {&plain, 0, 0}, {&plainTwin, -1, -1}, // default equals: identity only
        {&n1twin, 2, 5},                                       // an equal object of another identity is found
        {&n2, 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v.indexOf(c.obj), c.first);
        EXPECT_EQ(v.lastIndexOf(c.obj), c.last);
        EXPECT_EQ(v.contains(c.obj), c.first >= 0);
    }
    // The second argument is where the search starts. Going up from 2, the first null is at 3;
    // going up from 3, the first match for the twin is at 5.
    EXPECT_EQ(v.indexOf(nullptr, 2), 3);
    EXPECT_EQ(v.indexOf(&n1twin, 3), 5);

    // Only the argument's equals decides, never the stored element's: an argument equal to
    // everything matches the first non-null slot, and such an element matches no other argument.
    struct EqualToAll : GnoObject {
        bool equals(GnoObject* other) override { return other != nullptr; }
    } all;
    Vector w;
    w.addElement(nullptr);
    w.addElement(&all);
    w.addElement(&plain);
    // Slot 0 is null and is skipped, because a null slot matches only a null argument.
    EXPECT_EQ(w.indexOf(&all), 1);
    EXPECT_EQ(w.lastIndexOf(&all), 2);
    EXPECT_EQ(w.indexOf(&plainTwin), -1);
    // The backward search starts at the given index and goes down: from 4 the occurrence at 5 is
    // out of reach, so 2 is found.
    EXPECT_EQ(v.lastIndexOf(&n1twin, 4), 2);
    EXPECT_EQ(v.lastIndexOf(nullptr, 2), 1);
}

TEST(Vector, EmptyVectorEnds) {
    Vector v;
    EXPECT_TRUE(v.isEmpty());
    // Null stands for "no element" here, but it is also a legal element, so only isEmpty or size
    // tells the two apart.
    EXPECT_EQ(v.firstElement(), nullptr);
    EXPECT_EQ(v.lastElement(), nullptr);
    // The search covers the size and not the capacity. The unused slots are null too and would
    // otherwise match.
    EXPECT_EQ(v.indexOf(nullptr), -1);
    EXPECT_EQ(v.lastIndexOf(nullptr), -1);
}

TEST(Vector, SetSizeAndTrim) {
    GnoObject a;
    Vector v(4);
    for (int i = 0; i < 4; i++) v.addElement(&a);
    // Shrinking sets the slots it drops to null. If it left them alone, the later growth to 9
    // would bring old pointers back into view.
    v.setSize(2);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(v.items[2], nullptr);
    EXPECT_EQ(v.items[3], nullptr);
    v.setSize(9); // grows to at least 9; the new slots are null
    EXPECT_EQ(v.size(), 9);
    EXPECT_GE(v.capacity(), 9);
    EXPECT_EQ(v.elementAt(8), nullptr);
    v.setSize(3);
    v.trimToSize();
    // Trimming cuts the array down to the three elements, so the next add finds it full and
    // doubles it to 6.
    EXPECT_EQ(v.capacity(), 3);
    v.addElement(&a); // a trimmed vector still grows
    EXPECT_EQ(v.capacity(), 6);
    EXPECT_EQ(v.lastElement(), &a);
}

TEST(Vector, OnlyDisposeDestroysElements) {
    int deaths = 0;
    {
        Vector v;
        auto* kept = new Tracked(&deaths);
        v.addElement(kept);
        // Removing drops the pointers only. The caller still owns the object, which is why it can
        // be added again below and then be deleted by hand.
        v.removeAllElements();
        EXPECT_EQ(v.size(), 0);
        EXPECT_EQ(deaths, 0);
        v.addElement(kept);
        v.removeElementAt(0);
        EXPECT_EQ(deaths, 0);
        delete kept;
        EXPECT_EQ(deaths, 1);

        v.addElement(new Tracked(&deaths));
        v.addElement(nullptr);
        v.addElement(new Tracked(&deaths));
        v.addElement(new Tracked(&deaths));
        // Deletes the object at index 2 and closes the gap, which takes the count from 1 to 2. One
        // object, a null and another object remain.
        v.disposeElementAt(2);
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(v.size(), 3);
        // Passes over the null and deletes the two remaining objects, which takes the count from 2
        // to 4.
        v.disposeAllElements();
        EXPECT_EQ(deaths, 4);
        EXPECT_TRUE(v.isEmpty());
    }
    // The destructor leaves the elements alive.
    auto* survivor = new Tracked(&deaths);
    {
        Vector v;
        v.addElement(survivor);
    }
    EXPECT_EQ(deaths, 4);
    delete survivor;
}

TEST(VectorEnumerator, ReadsTheVectorLive) {
    GnoObject a, b;
    Vector v;
    // Made while the vector is still empty. It reads the vector at each call, so elements added
    // later are seen, and the failed read at the empty end does not move its position.
    VectorEnumerator* e = v.elements();
    EXPECT_FALSE(e->hasMoreElements());
    EXPECT_EQ(e->nextElement(), nullptr);
    v.addElement(&a);
    v.addElement(nullptr);
    v.addElement(&b);
    Enumeration* en = e;
    EXPECT_TRUE(en->hasMoreElements());
    EXPECT_EQ(en->nextElement(), &a);
    EXPECT_EQ(en->nextElement(), nullptr); // a null element, not the end
    EXPECT_TRUE(en->hasMoreElements());
    EXPECT_EQ(en->nextElement(), &b);
    EXPECT_FALSE(en->hasMoreElements());
    EXPECT_EQ(en->nextElement(), nullptr);
    // The read past the end left the index at 3, so an element added now would still be visited.
    EXPECT_EQ(e->nextIndex, 3);
    // Deleting through the interface pointer relies on a virtual destructor in Enumeration.
    delete en; // through the interface
}

TEST(VectorUtils, AppendSharesElementsInOrder) {
    GnoObject a, b, c;
    Vector dst, src;
    dst.addElement(&a);
    src.addElement(&b);
    src.addElement(&c);
    // The elements are shared, not copied or moved: src keeps both of them, and the same pointers
    // now stand in dst as well.
    VectorUtils::append(&dst, &src);
    ASSERT_EQ(dst.size(), 3);
    EXPECT_EQ(dst.elementAt(1), &b);
    EXPECT_EQ(dst.elementAt(2), &c);
    EXPECT_EQ(src.size(), 2);
    // The source grows while it is being read, so its size must be fixed before the loop starts;
    // otherwise the copying would never reach the end.
    VectorUtils::append(&dst, &dst); // to itself: doubles once
    EXPECT_EQ(dst.size(), 6);
    EXPECT_EQ(dst.elementAt(5), &c);
}

TEST(Hashtable, PutReplacesAndKeepsInsertionOrder) {
    Integer k1(1), k2(2), k3(3), k2twin(2);
    GnoObject v1, v2, v3, v2new;
    Hashtable h;
    h.put(&k3, &v3);
    h.put(&k1, &v1);
    h.put(&k2, &v2);
    // Only the value is replaced. The stored key is still k2 and not its twin, as the walk over
    // the keys shows, and the entry keeps its place.
    h.put(&k2twin, &v2new); // an equal key replaces the value
    EXPECT_EQ(h.size(), 3);
    EXPECT_EQ(h.get(&k2), &v2new);
    EXPECT_EQ(h.get(&k2twin), &v2new);

    VectorEnumerator* keys = h.keys();
    GnoObject* order[] = {&k3, &k1, &k2};
    for (GnoObject* k : order) EXPECT_EQ(keys->nextElement(), k);
    EXPECT_FALSE(keys->hasMoreElements());
    delete keys;
    // Values come in the same order as the keys, so the first one belongs to k3.
    VectorEnumerator* values = h.elements();
    EXPECT_EQ(values->nextElement(), &v3);
    delete values;

    EXPECT_TRUE(h.containsKey(&k1));
    EXPECT_TRUE(h.contains(&v1));
    // The replaced value is no longer in the table.
    EXPECT_FALSE(h.contains(&v2));
}

TEST(Hashtable, RemoveAndClear) {
    Integer k1(1), k2(2), k9(9);
    GnoObject v1, v2, other;
    Hashtable h(2);
    h.put(&k1, &v1);
    h.put(&k2, &v2);
    // An unknown key gives null. A successful remove returns the value without deleting it, so the
    // caller can go on using it.
    EXPECT_EQ(h.remove(&k9), nullptr);
    EXPECT_EQ(h.removeElement(&other), nullptr);
    EXPECT_EQ(h.remove(&k1), &v1);
    EXPECT_EQ(h.get(&k1), nullptr);
    EXPECT_EQ(h.get(&k2), &v2); // the lists stay parallel
    // Searches by value instead of by key and takes the whole entry out, key included.
    EXPECT_EQ(h.removeElement(&v2), &v2);
    EXPECT_TRUE(h.isEmpty());
    h.put(&k1, &v1);
    h.clear();
    EXPECT_EQ(h.size(), 0);
    EXPECT_EQ(h.get(&k1), nullptr);
}

TEST(Hashtable, DisposeElementsDeletesKeysAndValues) {
    int deaths = 0;
    Hashtable h;
    h.put(new Tracked(&deaths), new Tracked(&deaths));
    // A null value is allowed. The two keys are different objects with the default equals, so they
    // form two entries: two keys and one value make three deletions.
    h.put(new Tracked(&deaths), nullptr);
    h.disposeElements();
    EXPECT_EQ(deaths, 3);
    EXPECT_TRUE(h.isEmpty());
    // Disposing leaves the table with a key list of the default capacity.
    EXPECT_EQ(h.keyList->capacity(), 10);
    GnoObject k;
    h.put(&k, &k); // usable again
    EXPECT_EQ(h.get(&k), &k);
}

TEST(StringBuffer, GrowthAndConstruction) {
    StringBuffer sb;
    EXPECT_EQ(sb.capacity, 16);
    // Sixteen characters fill the buffer exactly, so it does not grow yet.
    sb.append("abcdefghijklmnop");
    EXPECT_EQ(sb.capacity, 16);
    sb.append(u'q'); // the 17th character: 2 x 16 + 2
    EXPECT_EQ(sb.capacity, 34);
    EXPECT_EQ(text(sb), "abcdefghijklmnopq");

    StringBuffer small(1);
    small.append("0123456789"); // the minimum beats 2 x 1 + 2
    EXPECT_EQ(small.capacity, 10);

    String s(u"h\u00e9");
    StringBuffer fromString(&s);
    // A buffer made from a string starts with just the length of that string as its capacity, with
    // no reserve.
    EXPECT_EQ(fromString.capacity, 2);
    EXPECT_EQ(text(fromString), "h\u00e9");
    // This constructor takes one character for each byte, whereas append with the same argument
    // type decodes UTF-8. Text outside ASCII therefore gives different results by the two routes.
    StringBuffer latin1("\xe9t\xe9"); // bytes taken as codes U+0000 .. U+00FF
    EXPECT_EQ(latin1.length, 3);
    EXPECT_EQ(latin1.charAt(0), u'\u00e9');
    // The casts choose the constructor, since a bare nullptr would be ambiguous. Null gives an
    // empty buffer that can still grow.
    StringBuffer fromNull(static_cast<String*>(nullptr));
    StringBuffer fromNullText(static_cast<const char*>(nullptr));
    EXPECT_EQ(text(fromNull), "");
    EXPECT_EQ(text(fromNullText), "");
    fromNull.append(u'x');
    EXPECT_EQ(text(fromNull), "x");
}

TEST(StringBuffer, AppendForms) {
    struct Named : GnoObject {
        String* toString() override { return new String("obj"); }
    } obj;
    char16_t* arr = newArr<char16_t>(3);
    // The array has no terminator; append takes its length from the array header.
    arr[0] = u'x';
    arr[1] = u'y';
    arr[2] = u'z';
    String s("S");
    StringBuffer sb(0);
    // Each append returns the buffer, which makes the chain possible. The range form takes an
    // offset and a count, so (3, 2) adds "34" straight after "-42". The null string adds nothing
    // at all, not even the word null.
    sb.append(true)
        ->append(false)
        ->append(static_cast<std::int32_t>(-42))
        ->append(u"0123456789", 3, 2)
        ->append(arr)
        ->append(&s)
        ->append(static_cast<String*>(nullptr))
        ->append("\u00fc") // UTF-8 decoded
        ->append(&obj);
    EXPECT_EQ(text(sb), "truefalse-4234xyzS\u00fcobj");
    deleteArrFunc(arr);

    StringBuffer f;
    // Both values are exact in binary, so the text does not depend on rounding. No trailing zeros
    // are written.
    f.append(1.5f)->append(u' ')->append(0.25);
    EXPECT_EQ(text(f), "1.5 0.25");
}

TEST(StringBuffer, InsertSetLengthDeleteFrom) {
    StringBuffer sb("acd");
    sb.insert(1, u'b');
    sb.insert(0, u'>');
    // A position equal to the length is still inside the allowed range and appends.
    sb.insert(sb.length, u'<');
    EXPECT_EQ(text(sb), ">abcd<");
    char16_t* arr = newArr<char16_t>(3);
    arr[0] = u'1';
    arr[1] = u'2';
    arr[2] = u'3';
    // Only the first 2 of the 3 characters are inserted, and the rest of the text moves up by two.
    sb.insert(1, arr, 2);
    EXPECT_EQ(text(sb), ">12abcd<");
    deleteArrFunc(arr);
    sb.insert(99, u'!'); // outside the text: unchanged
    sb.insert(-1, u'!');
    EXPECT_EQ(text(sb), ">12abcd<");

    // The end is exclusive: positions 1 and 2 are left out, which are '1' and '2'. The result is a
    // new buffer that the caller has to delete.
    StringBuffer* cut = sb.deleteFrom(1, 3);
    EXPECT_EQ(text(*cut), ">abcd<");
    EXPECT_EQ(text(sb), ">12abcd<"); // the source is unchanged
    delete cut;
    StringBuffer full("abc"); // a range beyond the text removes nothing
    cut = full.deleteFrom(5, 9);
    EXPECT_EQ(text(*cut), "abc");
    delete cut;

    // Shortening changes only the length and does not clear the characters behind it.
    sb.setLength(3);
    EXPECT_EQ(text(sb), ">12");
    sb.setLength(5); // the old characters are still in the array
    EXPECT_EQ(text(sb), ">12ab");
    StringBuffer fresh;
    fresh.setLength(2); // never-used slots are zero
    EXPECT_EQ(fresh.charAt(0), 0);
    EXPECT_EQ(fresh.charAt(1), 0);
    // Growth from 16 would give 2 x 16 + 2 = 34, which is too little, so the requested length
    // decides.
    fresh.setLength(40);
    EXPECT_GE(fresh.capacity, 40);
}

TEST(Integer, DecimalAndHexText) {
    struct Case {
        std::int32_t n;
        const char* dec;
        const char* hex;
    };
    // Hex text shows the two's complement bits without a sign: -7 is 2^32 - 7, so fffffff9.
    // INT32_MIN is in the table because its magnitude does not fit in an int32, so turning the
    // sign and printing the digits would not be enough.
    const Case cases[] = {
        {0, "0", "0"},
        {-7, "-7", "fffffff9"},
        {255, "255", "ff"},
        {INT32_MAX, "2147483647", "7fffffff"},
        {INT32_MIN, "-2147483648", "80000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(take(Integer::toString(c.n)), c.dec);
        EXPECT_EQ(take(Integer::toHexString(c.n)), c.hex);
    }
    EXPECT_EQ(take(Short::toString(-300)), "-300");
    EXPECT_EQ(take(Short::toHexString(-1)), "ffffffff"); // sign-extended first
    EXPECT_EQ(take(Short::toHexString(0x7abc)), "7abc");
}

TEST(Integer, ParseWithoutSignOrChecks) {
    struct Case {
        const char* text;
        std::int32_t integer;
        std::int16_t shortValue;
    };
    // Each character counts as its code minus that of '0', and the sum is multiplied by 10 before
    // the next one. "-5" gives -3 x 10 + 5 = -25, and "1a" gives 1 x 10 + 49 = 59. The short
    // result keeps the low 16 bits: 40000 - 65536 = -25536.
    const Case cases[] = {
        {"42", 42, 42},       {"", 0, 0},
        {"-5", -25, -25},                     // '-' counts as the digit -3
        {"007", 7, 7},        {"1a", 59, 59}, // 'a' counts as 49
        {"65537", 65537, 1},  {"40000", 40000, -25536},
        {"4294967297", 1, 1}, // wraps modulo 2^32
    };
    for (const Case& c : cases) {
        String s(c.text);
        EXPECT_EQ(Integer::parseInt(&s), c.integer) << c.text;
        EXPECT_EQ(Short::parseShort(&s), c.shortValue) << c.text;
    }
    EXPECT_EQ(Integer::parseInt(nullptr), 0);
}

TEST(Integer, ValuesAndEquality) {
    Integer i(0x12345680);
    EXPECT_EQ(i.intValue(), 0x12345680);
    // The narrower forms keep the low bits: 0x5680 for the short, and 0x80 for the byte, which
    // reads as -128 when signed.
    EXPECT_EQ(i.shortValue(), 0x5680);
    EXPECT_EQ(i.byteValue(), -128);
    EXPECT_EQ(i.doubleValue(), 305419904.0);
    Integer same(0x12345680), other(1);
    GnoObject plain;
    EXPECT_TRUE(i.equals(&same));
    EXPECT_FALSE(i.equals(&other));
    EXPECT_FALSE(i.equals(nullptr));
    // An object that is not a number is unequal and does not upset the comparison.
    EXPECT_FALSE(i.equals(&plain));

    Short s(-2);
    EXPECT_EQ(s.intValue(), -2);
    EXPECT_EQ(s.byteValue(), -2);
    EXPECT_EQ(s.floatValue(), -2.0f);
    Short s2(-2);
    Integer wide(0x1FFFE); // the same low 16 bits
    EXPECT_TRUE(s.equals(&s2));
    // The comparison is made on 16 bits: 0x1FFFE is cut to 0xFFFE, which is -2 as a short.
    EXPECT_TRUE(s.equals(&wide));
    EXPECT_FALSE(s.equals(nullptr));
    Integer minusTwo(-2);
    // An Integer accepts a Short as its counterpart and compares the values, so the two classes
    // can be equal.
    EXPECT_TRUE(minusTwo.equals(&s));
}
