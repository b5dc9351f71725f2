<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>verodyne::app</name>
    <message numerus="yes">
        <source>%1 row(s) differ</source>
        <translation>
            <numerusform>%1 row differs</numerusform>
            <numerusform>%1 rows differ</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Results stopped at %1 line(s): not enough memory</source>
        <translation>
            <numerusform>Results stopped at %1 line: not enough memory</numerusform>
            <numerusform>Results stopped at %1 lines: not enough memory</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Stopped after %1 row(s): the rows cannot be kept in the temporary folder (%2)</source>
        <translation>
            <numerusform>Stopped after %1 row: the rows cannot be kept in the temporary folder (%2)</numerusform>
            <numerusform>Stopped after %1 rows: the rows cannot be kept in the temporary folder (%2)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Stopped after %1 row(s)</source>
        <translation>
            <numerusform>Stopped after %1 row</numerusform>
            <numerusform>Stopped after %1 rows</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Stopped after %1 line(s)</source>
        <translation>
            <numerusform>Stopped after %1 line</numerusform>
            <numerusform>Stopped after %1 lines</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>verodyne::app::HelpWindow</name>
    <message numerus="yes">
        <source>%Ln page(s)</source>
        <translation>
            <numerusform>One page</numerusform>
            <numerusform>%Ln pages</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>verodyne::app::MainWindow</name>
    <message numerus="yes">
        <source>, %1 could not be read</source>
        <translation>
            <numerusform>, %1 could not be read</numerusform>
            <numerusform>, %1 could not be read</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %1 entry(s) left out by the filters</source>
        <translation>
            <numerusform>; %1 entry left out by the filters</numerusform>
            <numerusform>; %1 entries left out by the filters</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 differ(s), %2 only in Old, %3 only in New</source>
        <translation>
            <numerusform>%1 differs, %2 only in Old, %3 only in New</numerusform>
            <numerusform>%1 differ, %2 only in Old, %3 only in New</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 entry(s), %2 read</source>
        <translation>
            <numerusform>%1 entry, %2 read</numerusform>
            <numerusform>%1 entries, %2 read</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 byte</numerusform>
            <numerusform>%1 bytes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>verodyne::app::MergeWindow</name>
    <message numerus="yes">
        <source>%Ln conflict(s) left</source>
        <translation>
            <numerusform>%Ln conflict left</numerusform>
            <numerusform>%Ln conflicts left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln conflict(s) left. Save the result with the conflict markers?</source>
        <translation>
            <numerusform>%Ln conflict is left. Save the result with its conflict markers?</numerusform>
            <numerusform>%Ln conflicts are left. Save the result with their conflict markers?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>verodyne::app::SideBySideView</name>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 change(s): %2 deleted, %3 inserted</source>
        <translation>
            <numerusform>%1 change: %2 deleted, %3 inserted</numerusform>
            <numerusform>%1 changes: %2 deleted, %3 inserted</numerusform>
        </translation>
    </message>
</context>
</TS>
