<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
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
