// Fatal definition errors (message, colours, the waiting key, exit code) and the beep.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fields/field_errors.h"
#include "test_fields_fixture.h"

namespace {

// Provokes fatal definition errors and compares what they leave on the screen and in the keyboard
// queue. Exit_Code_Of runs the faulty call and catches the exception that stands for the end of
// the program, so one test can go through many fatal cases. A key is queued before each fault,
// because the error display waits for one, and the message is then read from row 12. The remaining
// tests cover error texts called for directly and the beep, which is timed on the host's clock.
struct ErrorCase {
    const char* name;
    std::function<void()> fault;
    std::string message;
};

// It lives outside the test so that the capture-free lambdas in the case table can bind it.
std::string bound;  // the variable a case binds

// Makes 1 to 15 the valid ids, so that 0 and 16 are the nearest ones on either side that must be
// refused.
void Fifteen_Fields() { Create_Fields(15); }

}  // namespace

using FieldErrors = FieldFixture;

// Each faulty definition shows its message from column 1 of row 12 in black on light grey,
// leaves the rest of the screen alone, waits for a key without reading it, and ends with 2.
TEST_F(FieldErrors, EveryDefinitionFaultShowsItsMessageWaitsAndEndsWithTwo) {
    // Some cases hold two faults at once to fix the order of the checks: id 16 with column 81 and
    // row 0 reports the id, and so does Add_Message with id 16 and row 30. Column 0 is a fault in
    // Add_Field but allowed in Add_Message, where it asks for centring, so the case with id 9
    // fails on its row alone.
    const ErrorCase cases[] = {
        {"no fields", [] { Create_Fields(0); },
         "Error 1: Invalid value of 0 in Create_Fields with a MaxInputFields of 40"},
        {"41 fields", [] { Create_Fields(41); },
         "Error 1: Invalid value of 41 in Create_Fields with a MaxInputFields of 40"},
        {"Add_Field before fields", [] { Create_Tables(1); Add_Field(1, 0, 0, 0, 0, 1, 1); },
         "Error 3 : Field operation not allowed before before Create_Fields"},
        {"Bind_String before fields", [] { Create_Tables(1); Bind_String(1, bound, "*"); },
         "Error 3 : Field operation not allowed before before Create_Fields"},
        {"Add_Field without any table", [] { Add_Field(1, 0, 0, 0, 0, 1, 1); },
         "Error 3 : Field operation not allowed before before Create_Fields"},
        {"Add_Field id 0", [] { Fifteen_Fields(); Add_Field(0, 0, 0, 0, 0, 1, 1); },
         "Error 4 : Field ID: 0 out of range"},
        {"Add_Field id 16 of 15", [] { Fifteen_Fields(); Add_Field(16, 0, 0, 0, 0, 1, 1); },
         "Error 4 : Field ID: 16 out of range"},
        {"Bind_String id 16 of 15", [] { Fifteen_Fields(); Bind_String(16, bound, "*"); },
         "Error 4 : Field ID: 16 out of range"},
        {"id checked before position", [] { Fifteen_Fields(); Add_Field(16, 0, 0, 0, 0, 81, 0); },
         "Error 4 : Field ID: 16 out of range"},
        {"Add_Field col 81", [] { Fifteen_Fields(); Add_Field(3, 0, 0, 0, 0, 81, 1); },
         "Error 6 : Invalid X or Y value defined in Add_Field ID: 3"},
        {"Add_Field col 0", [] { Fifteen_Fields(); Add_Field(4, 0, 0, 0, 0, 0, 1); },
         "Error 6 : Invalid X or Y value defined in Add_Field ID: 4"},
        {"Add_Field row 0", [] { Fifteen_Fields(); Add_Field(5, 0, 0, 0, 0, 1, 0); },
         "Error 6 : Invalid X or Y value defined in Add_Field ID: 5"},
        {"Add_Field row 26", [] { Fifteen_Fields(); Add_Field(6, 0, 0, 0, 0, 1, 26); },
         "Error 6 : Invalid X or Y value defined in Add_Field ID: 6"},
        {"Add_Message before fields", [] { Create_Tables(1); Add_Message(1, 1, 1, "x"); },
         "Error 7 : Cannot Add_message before calling Add_Field"},
        {"Add_Message without any table", [] { Add_Message(1, 1, 1, "x"); },
         "Error 7 : Cannot Add_message before calling Add_Field"},
        {"Add_Message id 0", [] { Fifteen_Fields(); Add_Message(0, 1, 1, "x"); },
         "Error 8 : Cannot Add_Message, invalid Field ID: 0"},
        {"Add_Message id 16", [] { Fifteen_Fields(); Add_Message(16, 1, 30, "x"); },
         "Error 8 : Cannot Add_Message, invalid Field ID: 16"},
        {"Add_Message col 81", [] { Fifteen_Fields(); Add_Message(7, 81, 1, "x"); },
         "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: 7"},
        {"Add_Message row 0", [] { Fifteen_Fields(); Add_Message(8, 1, 0, "x"); },
         "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: 8"},
        {"Add_Message row 26", [] { Fifteen_Fields(); Add_Message(9, 0, 26, "x"); },
         "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: 9"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting the units again drops the tables of the previous case; without that, the cases
        // that expect no table or no fields would find some.
        Power_On(pc::Setup());
        // Fills the row with '.' (0x2E) in attribute 0x1E, neither of them used by a blank screen
        // or by the message colours, so untouched cells can be told from cleared ones.
        for (int col = 1; col <= 80; ++col) pc::poke16(pc::kColourSegment, pc::cell_offset(col, 12), 0x1E2E);
        host.key('q', 0x10);
        EXPECT_EQ(Exit_Code_Of(c.fault), 2);
        // The checks below look at column n + 1 and build a string of 80 - n dots, so a message in
        // this table has to be shorter than 80 characters.
        const int n = static_cast<int>(c.message.size());
        EXPECT_EQ(Row(12, 1, n), c.message);
        EXPECT_EQ(Attrs(12, 1, n), std::string(n, '\x70'));
        EXPECT_EQ(Row(12, n + 1, 80), std::string(80 - n, '.'));
        EXPECT_EQ(pc::cell_attr(n + 1, 12), 0x1E);
        // A fatal check, since front() on an empty queue is undefined.
        ASSERT_EQ(pc::machine.keyboard.size(), 1u);  // the key is still waiting
        EXPECT_EQ(pc::machine.keyboard.front().ch, 'q');
    }
}

// The heap is checked before each record: the table first, then the records one by one.
TEST_F(FieldErrors, HeapTooSmallForARecordShowsBothSizes) {
    struct Case {
        std::uint32_t heap;
        std::string message;
    };
    // The table needs 180 bytes and a record 608. With 100 bytes the table itself fails. In the
    // second case the table and two records fit, 7 bytes remain, and the third record fails.
    const Case cases[] = {
        {100, "Error 2 : Insufficient Memory on Heap. Available 100. Required 180"},
        {FieldTableBytes + 2 * FieldRecordBytes + 7,
         "Error 2 : Insufficient Memory on Heap. Available 7. Required 608"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        pc::Setup setup;
        setup.heap_bytes = c.heap;
        Power_On(setup);
        host.key(' ', 0x39);
        EXPECT_EQ(Exit_Code_Of([] { Create_Fields(2); }), 2);
        EXPECT_EQ(Row(12, 1, static_cast<int>(c.message.size())), c.message);
    }
    // Just enough: a table and 3 records.
    pc::Setup setup;
    // Two fields take three records, one more than the number asked for. This heap fits them
    // exactly, so the call returns normally and nothing is left over.
    setup.heap_bytes = FieldTableBytes + 3 * FieldRecordBytes;
    Power_On(setup);
    EXPECT_EQ(Exit_Code_Of([] { Create_Fields(2); }), std::nullopt);
    EXPECT_EQ(pc::heap_max_avail(), 0u);
}

TEST_F(FieldErrors, CodesWithoutARaisingCallStillHaveTheirTexts) {
    struct Case {
        std::uint8_t code;
        double number;
        std::string message;
    };
    // Codes outside 1 to 13 give the plain text "Aborting" and ignore the number. The number is a
    // double but is shown without decimals: 12 appears as "12".
    const Case cases[] = {
        {5, 12, "Error 5 : cannot change fields, invalid target field ID: 12"},
        {10, 0, "Error 10 : Cannot Dispose_fields, no fields exist"},
        {11, 0, "Error 11 : Cannot Create_Fields - fields already created, reset with Dispose_fields"},
        {12, 0, "Error 12 : Use Create_Tables before Activate_Table"},
        {13, 0, "Error 13 : Cannot Activate_Table - Table outside range"},
        {0, 0, "Aborting"},
        {14, 3, "Aborting"},
        {255, 3, "Aborting"},
    };
    for (const Case& c : cases) EXPECT_EQ(Field_Error_Text(c.code, c.number), c.message);

    // The 81-character text of code 11 shows only its first 80 characters.
    host.key('\r', 0x1C);
    EXPECT_EQ(Exit_Code_Of([] { Field_Error(11, 0); }), 2);
    // cases[2] is the entry for code 11, so this index has to follow if the table is reordered.
    EXPECT_EQ(Row(12), cases[2].message.substr(0, 80));
    // The 81st character would land here if the text ran on into the next row.
    EXPECT_EQ(pc::cell_char(1, 13), ' ');
}

TEST_F(FieldErrors, BeepSoundsOnlyWithBeepOn) {
    // Notes each frequency and passes it on to the base class, so the scripted host still behaves
    // as usual.
    struct ToneHost : host::ScriptedHost {
        std::vector<unsigned> tones;
        void speaker(unsigned hz) override {
            tones.push_back(hz);
            ScriptedHost::speaker(hz);
        }
    } tone_host;
    pc::attach_host(&tone_host);
    Create_Fields(1);
    Beep();
    // One tone of 750 Hz, then 0 to switch the speaker off.
    EXPECT_EQ(tone_host.tones, (std::vector<unsigned>{750, 0}));
    // The clock counts microseconds, so the beep lasts 0.15 seconds.
    EXPECT_EQ(tone_host.now(), 150000);

    Set_Beep(false);
    Beep();
    // Still the two entries from the first beep, and the clock has not moved: with the beep off
    // there is neither a tone nor a pause.
    EXPECT_EQ(tone_host.tones.size(), 2u);
    EXPECT_EQ(tone_host.now(), 150000);
    // tone_host ends with this test, so the fixture's host is put back first.
    pc::attach_host(&host);
}
