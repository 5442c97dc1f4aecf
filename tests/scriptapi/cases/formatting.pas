// Format1..Format4 and GetDateTimeString (the clock stands at 2024-03-07 15:05:09.042).
procedure Main;
begin
  Log(Format1('[%s]', 'a'));                                  // expect: [a]
  Log(Format2('%s-%s', 'a', 'b'));                            // expect: a-b
  Log(Format3('%2:s%1:s%0:s', 'a', 'b', 'c'));                // expect: cba
  Log(Format4('%-3s|%3s|%s%s', 'a', 'b', 'c', 'd'));          // expect: a  |  b|cd
  Log(GetDateTimeString('yyyy/mm/dd hh:nn:ss', #0, #0));      // expect: 2024/03/07 15:05:09
  Log(GetDateTimeString('yyyy/mm/dd hh:nn:ss', '-', '.'));    // expect: 2024-03-07 15.05.09
  Log(GetDateTimeString('dd/mm/yyyy', #0, #0));               // expect: 07/03/2024
  Log(GetDateTimeString('ddd d mmm, h:nn am/pm', #0, #0));    // expect: Thu 7 Mar, 3:05 pm
end;
begin end.
