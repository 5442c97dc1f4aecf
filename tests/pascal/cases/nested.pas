// Nested procedures and functions reach the enclosing routines' parameters, locals and Result.
type TPoint = record X, Y: Integer; end;
var Trace: String;

function Sum(N: Integer): Integer;
var Total, I: Integer;
  procedure Add(V: Integer);
  begin
    Total := Total + V;  // the enclosing routine's local
  end;
  function Scaled(F: Integer): Integer;
    function Apply: Integer;
    begin
      Result := Total * F + N;  // the middle routine's parameter and the outer one's
    end;
  begin
    Result := Apply;
  end;
begin
  Total := 0;
  for I := 1 to N do Add(I);
  Log(IntToStr(Scaled(2)));
  Result := Total;
end;

function Outer(Base: Integer; var Acc: String): String;
const Sep = '/';
type TSmall = 0..9;
var S: String; P: TPoint; Depth: TSmall;
  function Twice(V: Integer): Integer;
  begin
    Result := V * 2 + Base;  // its own Result, the enclosing parameter
  end;
  procedure Note(T: String);
  begin
    S := S + T + Sep;        // appends to the enclosing local
    Acc := Acc + T;          // writes through the enclosing var parameter
    Result := S;             // the enclosing function's Result
  end;
  procedure Level1;
  var Mine: Integer;
    procedure Level2;
    begin
      Mine := Mine + 1;
      P.X := P.X + Base;     // a field of the enclosing record
      Depth := 2;
      Note('deep');          // a sibling of the routine it is nested in
    end;
  begin
    Mine := 10;
    Level2;
    Level2;
    Note(IntToStr(Mine));
  end;
  function Fact(K: Integer): Integer;
  begin
    if K <= 1 then Result := 1 else Result := K * Fact(K - 1);  // recursion
  end;
  procedure Shadow;
  var S: String;
  begin
    S := 'mine';             // its own S, not the enclosing one
    Base := Base + 1;        // the enclosing routine's copy of its parameter
  end;
begin
  S := '';
  Note(IntToStr(Twice(5)));
  Level1;
  Shadow;
  Note(IntToStr(P.X) + ':' + IntToStr(Depth) + ':' + IntToStr(Fact(5)) + ':' + IntToStr(Base));
end;

function Early(N: Integer): String;
  procedure Check;
  begin
    if N < 0 then Exit;      // leaves Check only
    Result := 'positive';
  end;
  procedure Fail;
  begin
    RaiseException('nested fail ' + IntToStr(N));
  end;
begin
  Result := 'negative';
  Check;
  try
    Fail;
  except
    on E: Exception do Result := Result + ', ' + E.Message;
  end;
end;

procedure Main;
var O: String;
begin
  Log(IntToStr(Sum(10)));                  // expect: 120
                                           // expect: 55
  O := '>';
  Log(Outer(3, O));                        // expect: 13/deep/deep/12/6:2:120:4/
  Log(O);                                  // expect: >13deepdeep126:2:120:4
  Log(Early(1));                           // expect: positive, nested fail 1
  Log(Early(-1));                          // expect: negative, nested fail -1
end;

begin
end.
